#include "application/my_app.hpp"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QShortcut>
#include <QVBoxLayout>

#include "pages/my_home_page.hpp"

namespace {

QString hex(const QColor& colour) { return colour.name(QColor::HexRgb).toUpper(); }

QPalette pinkPalette(QPalette palette) {
    palette.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, pink::shade50);
    palette.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    palette.setColor(QPalette::Button, pink::primary);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, pink::primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, pink::shade700);
    palette.setColor(QPalette::ToolTipBase, pink::shade50);
    palette.setColor(QPalette::ToolTipText, pink::shade900);
    return palette;
}

// Raised pink buttons and the pink app bar; the shades mark hover, press, focus and disabled.
QString pinkStyleSheet() {
    return QStringLiteral(
               "#appBar { background: %1; border-bottom: 1px solid %2; }"
               "#appBarTitle { color: white; font-size: 20px; font-weight: 500; }"
               "QPushButton { background: %1; color: white; border: 2px solid %1; border-bottom-color: %2;"
               "  border-radius: 4px; padding: 8px 20px; font-weight: 500; }"
               "QPushButton:hover { background: %3; border-color: %3; border-bottom-color: %2; }"
               "QPushButton:pressed { background: %4; border-color: %4; }"
               "QPushButton:focus { outline: none; border-color: %5; }"
               "QPushButton:disabled { background: %6; border-color: %6; color: %7; }")
        .arg(hex(pink::primary), hex(pink::shade800), hex(pink::shade600), hex(pink::shade700),
             hex(pink::shade900), hex(pink::shade100), hex(pink::shade50));
}

}  // namespace

void MyApp::setUp(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("briefing-generator"));
    QApplication::setApplicationDisplayName(title());
    QApplication::setOrganizationName(QStringLiteral("Plimo"));
    // Wayland matches the window to the .desktop file (and so the icon) by this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    // The texts are Dutch and fixed; English (United States) is the only locale offered.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QStringLiteral(":/icons/app-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);

    app.setPalette(pinkPalette(app.palette()));
    app.setStyleSheet(pinkStyleSheet());
}

QString MyApp::title() { return tr("Plimo - briefing generator"); }

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(title());

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new QFrame(central);
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setFixedHeight(56);
    auto* appBarRow = new QHBoxLayout(appBar);
    appBarRow->setContentsMargins(16, 0, 16, 0);
    _appBarTitle = new QLabel(title(), appBar);
    _appBarTitle->setObjectName(QStringLiteral("appBarTitle"));
    _appBarTitle->setAccessibleName(title());
    appBarRow->addWidget(_appBarTitle);
    column->addWidget(appBar);

    _homePage = new MyHomePage(central);
    column->addWidget(_homePage, 1);
    setCentralWidget(central);

    // Some platforms name no Quit keys (offscreen, Windows); Ctrl+Q is the common choice there.
    const QKeySequence quitKeys = QKeySequence(QKeySequence::Quit).isEmpty()
        ? QKeySequence(Qt::CTRL | Qt::Key_Q)
        : QKeySequence(QKeySequence::Quit);
    auto* quit = new QShortcut(quitKeys, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    resize(640, 420);
}
