/*
 * Shows the chosen paths as rows and keeps the same paths in _paths, in the same order, so that a
 * row number fits both. setFiles rebuilds the rows from scratch, and _showMark then draws the
 * remembered failure on its row again. Taking a file out is only requested here: removeRequested
 * carries the row, and the row goes when the owner calls setFiles with a shorter list.
 */
#include "pages/chosen_file_list.hpp"

#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include "pages/theme.hpp"

ChosenFileList::ChosenFileList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("chosenFiles"));
    setAccessibleName(tr("gekozen briefingen"));
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab reaches the list; a click on it does too, so Delete works after choosing a row.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
    // The width hint is ignored, so a long path cannot widen the window; it is shortened to the
    // width the list gets.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

QSize ChosenFileList::sizeHint() const {
    constexpr int kRows = 4;
    // An empty list has no row to measure, so the font height plus 4 stands in. With rows of 20
    // and a frame of 1, the height comes to 2 * 1 + 4 * 20 = 82.
    const int row = count() > 0 ? qMax(sizeHintForRow(0), fontMetrics().height()) : fontMetrics().height() + 4;
    return {QListWidget::sizeHint().width(), 2 * frameWidth() + kRows * row};
}

void ChosenFileList::setFiles(const QStringList& paths) {
    // Read before clear(), which resets the current row to -1.
    const int selected = currentRow();
    _paths = paths;
    clear();
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(QStringLiteral("File: '") + path + QLatin1Char('\''), this);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    // Keeps the place after a removal: with row 2 of three files taken out, the bound gives row 1
    // of the two left, and -1 becomes 0. NoUpdate makes the row current without selecting it.
    if (count() > 0) setCurrentRow(qBound(0, selected, count() - 1), QItemSelectionModel::NoUpdate);
    // The mark goes last: its file is the one to select.
    if (!_paths.contains(_markedFile)) clearMark();
    _showMark();
}

void ChosenFileList::markFailed(const QString& path, const QString& reason) {
    _markedFile = path;
    _markReason = reason;
    _showMark();
}

void ChosenFileList::clearMark() {
    _markedFile.clear();
    _markReason.clear();
}

void ChosenFileList::_showMark() {
    const int row = _paths.indexOf(_markedFile);
    // A marked path that is not in the list changes no row, yet it stays remembered until setFiles
    // checks it against the new list.
    if (_markedFile.isEmpty() || row < 0) return;
    QListWidgetItem* marked = item(row);
    marked->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    marked->setForeground(theme::errorText);
    marked->setToolTip(QDir::toNativeSeparators(_markedFile) + QLatin1Char('\n') + _markReason);
    // Selected, so that Delete takes out the file that failed without a search.
    setCurrentRow(row);
    scrollToItem(marked);
}

void ChosenFileList::keyPressEvent(QKeyEvent* event) {
    // While removal is off or no row is current, the key goes on to QListWidget like the others.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && _removable && currentRow() >= 0) {
        emit removeRequested(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ChosenFileList::contextMenuEvent(QContextMenuEvent* event) {
    QListWidgetItem* under = itemAt(event->pos());
    // No menu opens for a click beside the rows or while removal is off.
    if (under == nullptr || !_removable) return;
    const int row = this->row(under);
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("Uit de lijst halen"));
    remove->setShortcut(QKeySequence::Delete);
    // Told once the menu is closed, by the action however it was set off.
    bool removeChosen = false;
    connect(remove, &QAction::triggered, &menu, [&removeChosen] { removeChosen = true; });
    menu.exec(event->globalPos());
    if (removeChosen) emit removeRequested(row);
}
