#include "pages/chosen_file_list.hpp"

#include <QContextMenuEvent>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "pages/theme.hpp"

namespace {

// Paints a row as usual, with its status at the right end; the path is shortened into the room
// the status leaves, never the status.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        const QString status = index.data(ChosenFileList::kStatusRole).toString();
        const QWidget* widget = item.widget;
        QStyle* style = widget != nullptr ? widget->style() : nullptr;
        if (style == nullptr) return QStyledItemDelegate::paint(painter, option, index);
        item.text.clear();  // background, selection, icon and focus frame only
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        item.text = text;
        QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(4, 0, -4, 0);
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QColor textColour = selected ? item.palette.color(group, QPalette::HighlightedText)
                                           : item.palette.color(group, QPalette::Text);
        painter->save();
        painter->setFont(item.font);
        if (!status.isEmpty()) {
            // The status is short and says the most; the path gives way first, down to a third.
            const int wanted = item.fontMetrics.horizontalAdvance(status) + 2;
            const int statusWidth = qMin(wanted, room.width() * 2 / 3);
            const QRect statusRoom(room.right() - statusWidth + 1, room.top(), statusWidth, room.height());
            painter->setPen(textColour);
            painter->drawText(statusRoom, Qt::AlignVCenter | Qt::AlignRight,
                              statusWidth < wanted ? item.fontMetrics.elidedText(status, Qt::ElideRight, statusWidth)
                                                   : status);
            room.setRight(statusRoom.left() - 12);
        }
        painter->setPen(textColour);
        painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                          ChosenFileList::rowText(index.data(ChosenFileList::kPathRole).toString(), item.fontMetrics,
                                                  room.width()));
        painter->restore();
    }
};

}  // namespace

ChosenFileList::ChosenFileList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("chosenFiles"));
    setAccessibleName(tr("gekozen briefingen"));
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new StatusDelegate(this));
    // Tab reaches the list; a click on it does too, so Delete works after choosing a row.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
    // Rows are as tall as the first one, which may have no icon: the warning icon may not be
    // taller than a line of text, or marked rows draw into each other.
    const int side = qMin(style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this), fontMetrics().height());
    setIconSize(QSize(side, side));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* line) {
        emit previewRequested(row(line));
    });
}

QString ChosenFileList::rowText(const QString& path, const QFontMetrics& metrics, int width) {
    const QString head = QStringLiteral("File: '");
    const QString full = head + path + QLatin1Char('\'');
    if (metrics.horizontalAdvance(full) <= width) return full;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);  // with its last "/"
    const QString tail = path.mid(slash + 1) + QLatin1Char('\'');
    const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
    const QString shortFolder = folder.isEmpty() ? QString() : metrics.elidedText(folder, Qt::ElideLeft, room);
    if (!shortFolder.isEmpty()) return head + shortFolder + tail;
    // Too narrow even for the name: the row is cut in its middle, so the extension stays.
    return metrics.elidedText(head + QChar(0x2026) + QLatin1Char('/') + tail, Qt::ElideMiddle, width);
}

QSize ChosenFileList::sizeHint() const {
    constexpr int kRows = 4;
    // An empty list has no row to measure, so the font height plus 4 stands in. With rows of 20
    // and a frame of 1, the height comes to 2 * 1 + 4 * 20 = 82.
    const int row = count() > 0 ? qMax(sizeHintForRow(0), fontMetrics().height()) : fontMetrics().height() + 4;
    return {QListWidget::sizeHint().width(), 2 * frameWidth() + kRows * row};
}

void ChosenFileList::setFiles(const QStringList& paths) {
    const int selected = currentRow();
    const bool hadSelection = !selectedItems().isEmpty();
    _paths = paths;
    clear();
    for (const QString& path : paths) {
        auto* line = new QListWidgetItem(QStringLiteral("File: '") + path + QLatin1Char('\''), this);
        line->setData(kPathRole, path);
    }
    for (auto it = _status.begin(); it != _status.end();) {
        if (_paths.contains(it.key())) ++it;
        else it = _status.erase(it);
    }
    for (int row = 0; row < count(); ++row) _showRow(row);
    // The row that took the place of a selected one is selected in full, so that what a second
    // Delete takes out is plain to see.
    if (count() > 0)
        setCurrentRow(qBound(0, selected, count() - 1),
                      hadSelection ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    // The mark goes last: its file is the one to select.
    if (!_paths.contains(_markedFile)) clearMark();
    _showMark();
}

void ChosenFileList::setStatus(const QString& path, const FileStatus& status) {
    _status.insert(path, status);
    for (int row = 0; row < _paths.size(); ++row)
        if (_paths[row] == path) _showRow(row);
}

// A row as its status and the mark say: colour, icon, tooltip and what a screen reader reads.
void ChosenFileList::_showRow(int row) {
    const QString& path = _paths[row];
    QListWidgetItem* line = item(row);
    const FileStatus status = _status.value(path);
    const bool failed = !_markedFile.isEmpty() && path == _markedFile;
    const bool marked = failed || status.problem;
    const QString reason = failed ? _markReason : status.reason;
    line->setData(kStatusRole, status.text);
    line->setIcon(marked ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    line->setData(Qt::ForegroundRole, marked ? QVariant(theme::errorText) : QVariant());
    QString tip = QDir::toNativeSeparators(path);
    if (!status.text.isEmpty()) tip += QLatin1Char('\n') + status.text;
    if (!reason.isEmpty()) tip += QLatin1Char('\n') + reason;
    line->setToolTip(tip);
    line->setData(Qt::AccessibleTextRole,
                  status.text.isEmpty() ? line->text() : line->text() + QStringLiteral(", ") + status.text);
}

QStringList ChosenFileList::markedFiles() const {
    QStringList marked;
    for (const QString& path : _paths)
        if (path == _markedFile || _status.value(path).problem) marked << path;
    return marked;
}

void ChosenFileList::markFailed(const QString& path, const QString& reason) {
    const QString before = _markedFile;
    _markedFile = path;
    _markReason = reason;
    if (const int row = _paths.indexOf(before); row >= 0) _showRow(row);
    _showMark();
}

void ChosenFileList::clearMark() {
    const QString before = _markedFile;
    _markedFile.clear();
    _markReason.clear();
    if (const int row = _paths.indexOf(before); row >= 0 && row < count()) _showRow(row);
}

void ChosenFileList::_showMark() {
    const int row = _paths.indexOf(_markedFile);
    if (_markedFile.isEmpty() || row < 0) return;
    _showRow(row);
    // Selected, so that Delete takes out the file that failed without a search.
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(row));
}

void ChosenFileList::focusMarked() {
    if (!_markedFile.isEmpty() && _paths.contains(_markedFile)) {
        _showMark();
    } else if (const QStringList marked = markedFiles(); !marked.isEmpty()) {
        setCurrentRow(static_cast<int>(_paths.indexOf(marked.front())), QItemSelectionModel::ClearAndSelect);
    }
    setFocus(Qt::OtherFocusReason);
    if (QListWidgetItem* marked = currentItem()) scrollToItem(marked, QAbstractItemView::EnsureVisible);
}

void ChosenFileList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    if (count() == 0) return;
    if (currentItem() == nullptr) setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    else if (!currentItem()->isSelected()) setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
}

void ChosenFileList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only a row that shows as selected is taken out.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && _removable && currentItem() != nullptr &&
        currentItem()->isSelected()) {
        emit removeRequested(currentRow());
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit makeRequested();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ChosenFileList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the menu key) the menu is of the current row.
    QListWidgetItem* under = event->reason() == QContextMenuEvent::Keyboard ? currentItem() : itemAt(event->pos());
    if (under == nullptr || !_removable) return;
    const int row = this->row(under);
    QMenu menu(this);
    QAction* preview = menu.addAction(tr("Voorbeeld bekijken"));
    QAction* remove = menu.addAction(tr("Uit de lijst halen"));
    remove->setShortcut(QKeySequence::Delete);
    // Told once the menu is closed, by the action however it was set off.
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? viewport()->mapToGlobal(visualItemRect(under).bottomLeft())
        : event->globalPos();
    menu.exec(at);
    if (chosen == remove) emit removeRequested(row);
    else if (chosen == preview) emit previewRequested(row);
}
