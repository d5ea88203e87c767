#include "pages/dialogs.hpp"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace dialogs {
namespace {

// The frame and title bar a window manager adds, in device-independent pixels.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr const char* kOtherFolderButton = "otherFolderButton";

}  // namespace

QSize roomOnScreen(const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight)).expandedTo(QSize(160, 120));
}

void fitToScreen(QWidget* window, QSize wanted) {
    const QSize room = roomOnScreen(window->parentWidget() != nullptr ? window->parentWidget() : window);
    if (window->isWindow() && window->parentWidget() != nullptr) window->setMaximumSize(room);
    window->resize(wanted.boundedTo(room));
}

std::unique_ptr<QMessageBox> makeWarningBox(QWidget* parent, const WarningMessage& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, message.title, message.text, QMessageBox::Ok, parent);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (message.offerOtherFolder) {
        QPushButton* other = box->addButton(QObject::tr("Andere map kiezen…"), QMessageBox::ActionRole);
        other->setObjectName(QLatin1String(kOtherFolderButton));
    }
    box->setDetailedText(message.details);
    auto* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
    box->setDefaultButton(ok);
    // In a dialog every push button takes Enter once it has the focus; only OK may.
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button != ok) button->setAutoDefault(false);
    return box;
}

QWidget* otherFolderButton(const QMessageBox& box) {
    return box.findChild<QPushButton*>(QLatin1String(kOtherFolderButton));
}

WarningAnswer showWarning(QWidget* parent, const WarningMessage& message) {
    const std::unique_ptr<QMessageBox> box = makeWarningBox(parent, message);
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    return clicked != nullptr && clicked == otherFolderButton(*box) ? WarningAnswer::ChooseOtherFolder
                                                                     : WarningAnswer::Ok;
}

QStringList chooseFiles(QWidget* parent, const QString& filter, const QString& folder) {
    // The globs stay out of the file-type box, which shows the label in full.
    QFileDialog dialog(parent, QObject::tr("Kies de briefingen"), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    fitToScreen(&dialog, dialog.sizeHint());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString chooseFolder(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QObject::tr("Map voor de briefings kiezen"), folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fitToScreen(&dialog, dialog.sizeHint());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace dialogs
