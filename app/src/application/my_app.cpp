#include "application/my_app.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QFileOpenEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

#include "application/file_hand_over.hpp"
#include "pages/dialogs.hpp"
#include "pages/my_home_page.hpp"
#include "pages/theme.hpp"

namespace {

// Qt's own Dutch for a name typed into the file dialog that names nothing ("Verifieer op juiste
// bestandsnaam") reads as a translation; these read as the window's own texts. Asked before
// Qt's translation, it answers only for these.
class FileDialogWording : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QFileDialog") != 0) return QString();
        if (qstrcmp(source, "%1\nFile not found.\nPlease verify the correct file name was given.") == 0)
            return QStringLiteral("%1\nDit bestand bestaat niet.\nControleer of de naam goed gespeld is.");
        if (qstrcmp(source, "%1\nDirectory not found.\nPlease verify the correct directory name was given.") == 0)
            return QStringLiteral("%1\nDeze map bestaat niet.\nControleer of de naam goed gespeld is.");
        return QString();
    }
};

}  // namespace

void MyApp::setUp(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("briefing-generator"));
    QApplication::setApplicationDisplayName(title());
    QApplication::setOrganizationName(QStringLiteral("Plimo"));
    // Wayland matches the window to the .desktop file (and so the icon) by this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    // The standard dialogs speak the system's language where Qt has a translation; the
    // window's own texts are Dutch whatever the system says.
    loadQtTranslations(app, QLocale::system());
    // The texts are Dutch and fixed; English (United States) is the only locale offered.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QStringLiteral(":/icons/app-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
}

QTranslator* MyApp::loadQtTranslations(QApplication& app, const QLocale& locale) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;  // no translation here: Qt's texts stay English
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    // Goes with Qt's Dutch translation: removed, or deleted, with it.
    if (locale.language() == QLocale::Dutch) QCoreApplication::installTranslator(new FileDialogWording(translator));
    return translator;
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
    // A long title may be cut rather than widen the window.
    _appBarTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    appBarRow->addWidget(_appBarTitle);
    theme::styleAppBar(appBar, _appBarTitle);
    column->addWidget(appBar);

    // On a small screen, or at a large scale, what does not fit scrolls, so the way back, the
    // progress and Stoppen stay reachable.
    _scrollArea = new QScrollArea(central);
    _scrollArea->setObjectName(QStringLiteral("pageScroll"));
    _scrollArea->setFrameShape(QFrame::NoFrame);
    _scrollArea->setWidgetResizable(true);
    _scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it would be an invisible one between the buttons and the list. It
    // still scrolls the widget that takes the focus into sight.
    _scrollArea->setFocusPolicy(Qt::NoFocus);
    _homePage = new MyHomePage(_scrollArea);
    _scrollArea->setWidget(_homePage);
    column->addWidget(_scrollArea, 1);
    setCentralWidget(central);
    connect(_homePage, &MyHomePage::runEnded, this, [this] {
        if (_closeWhenRunEnds) close();
    });

    // Some platforms name no Quit keys (offscreen, Windows); Ctrl+Q is the common choice there.
    const QKeySequence quitKeys = QKeySequence(QKeySequence::Quit).isEmpty()
        ? QKeySequence(Qt::CTRL | Qt::Key_Q)
        : QKeySequence(QKeySequence::Quit);
    auto* quit = new QShortcut(quitKeys, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    dialogs::fitToScreen(this, QSize(640, 420));
    qApp->installEventFilter(this);
}

void MyApp::openFiles(const QStringList& files) {
    _homePage->openFiles(files);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MyApp::takeFilesFrom(FileHandOver* handOver) {
    _handOver = handOver;
    connect(handOver, &FileHandOver::filesReceived, this, &MyApp::openFiles);
}

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        if (file.isEmpty()) return false;
        if (_openedFiles.isEmpty())
            QTimer::singleShot(0, this, [this] {
                // Nobody else would take them: a window waiting to close stays for them.
                if (_closeWhenRunEnds) {
                    _closeWhenRunEnds = false;
                    if (_handOver != nullptr) _handOver->takeAgain();
                }
                openFiles(std::exchange(_openedFiles, {}));
            });
        _openedFiles << file;
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MyApp::closeEvent(QCloseEvent* event) {
    const bool working = _homePage->isWorking();
    // Files that wait for the end of a run or its result: the window stays to show them.
    if (!working && _homePage->hasWaitingFiles()) {
        _closeWhenRunEnds = false;
        if (_handOver != nullptr) _handOver->takeAgain();
        _homePage->showWaitingFiles();
        event->ignore();
        return;
    }
    // Before anything else: a file opened from now on goes to a window of its own.
    if (_handOver != nullptr) _handOver->stopTaking();
    if (working) {
        _closeWhenRunEnds = true;
        _homePage->requestStop();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
