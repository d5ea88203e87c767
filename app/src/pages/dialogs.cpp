#include "pages/dialogs.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "pages/warning_dialog.hpp"

namespace dialogs {
namespace {

// The frame and title bar a window manager adds, in device-independent pixels.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

}  // namespace

QSize roomOnScreen(const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is nothing to measure: Qt's largest widget size amounts to no limit.
    if (screen == nullptr) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A free area of 1920x1040 leaves 1904x992; one of 100x100 would leave 84x52 and is raised to
    // 160x120.
    return (screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight)).expandedTo(QSize(160, 120));
}

void keepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr || !window->isVisible()) return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // right() is the last pixel inside, hence the + 1: in an area from 0 to 1919 a frame of 800
    // gets x at most 1120. The outer qMax wins, so a frame wider than the area keeps its left edge
    // in view.
    const int x = qMax(available.left(), qMin(frame.x(), available.right() + 1 - frame.width()));
    const int y = qMax(available.top(), qMin(frame.y(), available.bottom() + 1 - frame.height()));
    if (x != frame.x() || y != frame.y()) window->move(x, y);
}

void fitToScreen(QWidget* window, QSize wanted) {
    const QSize room = roomOnScreen(window->parentWidget() != nullptr ? window->parentWidget() : window);
    if (window->isWindow() && window->parentWidget() != nullptr) window->setMaximumSize(room);
    window->resize(wanted.boundedTo(room));
}

WarningAnswer showWarning(QWidget* parent, const WarningMessage& message) {
    WarningDialog dialog(parent, message);
    dialog.exec();
    return dialog.answer();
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

QString unwritableFolderText(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable()) return QString();
    return QObject::tr("In de map %1 kunt u niet schrijven. Kies een andere map.")
        .arg(QDir::toNativeSeparators(folder));
}

QString chooseFolder(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QObject::tr("Map voor de briefingen kiezen"), folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fitToScreen(&dialog, dialog.sizeHint());
    // A folder that cannot be written is refused at once and the dialog opens again, rather than
    // failing the run a second time.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString refusal = unwritableFolderText(chosen);
        if (refusal.isEmpty()) return chosen;
        QMessageBox::warning(parent, dialog.windowTitle(), refusal);
    }
}

bool openFolder(const QString& folder) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open is started and left to itself, so Qt says yes even when nothing on the desktop
    // opens folders; ask the desktop's registry first where it can be asked.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
        if (!query.waitForFinished(2000)) {
            query.kill();
            query.waitForFinished(500);
            return false;
        }
        if (query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty()) return false;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace dialogs
