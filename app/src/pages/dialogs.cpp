/*
 * Works out how large a window may be on its screen and runs the modal dialogs. The file and
 * folder dialogs pass through fitToScreen, which takes its limit from roomOnScreen, before exec
 * blocks until the user answers. Each dialog lives on the stack, so its answer is read before the
 * function returns.
 */
#include "pages/dialogs.hpp"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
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

QString chooseFolder(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QObject::tr("Map voor de briefings kiezen"), folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    fitToScreen(&dialog, dialog.sizeHint());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace dialogs
