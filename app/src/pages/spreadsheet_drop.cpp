/*
 * Filters the drag events of one widget and turns them into two signals. Moves and drops both sort
 * the dragged urls through _spreadsheets and ask _taking afresh, so the answer may change during a
 * drag. _willTake holds the last state announced; a leave or a drop clears it.
 */
#include "pages/spreadsheet_drop.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "pages/spreadsheet_files.hpp"

// The target becomes the parent, so this filter is deleted along with the widget it watches.
SpreadsheetDrop::SpreadsheetDrop(QWidget* target, Taking taking) : QObject(target), _taking(std::move(taking)) {
    setObjectName(QStringLiteral("spreadsheetDrop"));
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool SpreadsheetDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // An entering drag is answered as a moving one: both ask whether a drop here would be taken.
    case QEvent::DragEnter:
    // The cast fits both events, for QDragEnterEvent derives from QDragMoveEvent. Returning true
    // keeps the event from the target's own handlers.
    case QEvent::DragMove:
        _onDragMove(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        _setWillTake(false);
        return QObject::eventFilter(watched, event);
    case QEvent::Drop:
        _onDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Files are taken even when none is a spreadsheet, so that the drop can say why it took none;
// only spreadsheets light the target up.
void SpreadsheetDrop::_onDragMove(QDragMoveEvent* event) {
    const QMimeData* mimeData = event->mimeData();
    const bool files = mimeData != nullptr && mimeData->hasUrls() && !mimeData->urls().isEmpty();
    if (_taking() && files) event->acceptProposedAction();
    else event->ignore();
    _setWillTake(_taking() && !_spreadsheets(mimeData).isEmpty());
}

void SpreadsheetDrop::_onDrop(QDropEvent* event) {
    // A drop ends the drag without a DragLeave, so the state is cleared here, also when the drop
    // is refused.
    _setWillTake(false);
    QStringList leftOut;
    const QStringList paths = _spreadsheets(event->mimeData(), &leftOut);
    // A lone "report.pdf" gives no paths but one left-out name, so it is still taken and reported.
    if (!_taking() || (paths.isEmpty() && leftOut.isEmpty())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(paths, leftOut);
}

void SpreadsheetDrop::_setWillTake(bool willTake) {
    // Move events come in streams; the signal goes out only on a change.
    if (_willTake == willTake) return;
    _willTake = willTake;
    emit willTakeChanged(willTake);
}

QStringList SpreadsheetDrop::_spreadsheets(const QMimeData* mimeData, QStringList* leftOut) {
    QStringList paths;
    if (mimeData == nullptr || !mimeData->hasUrls()) return paths;
    for (const QUrl& url : mimeData->urls()) {
        if (url.isLocalFile() && spreadsheet_files::isSupported(url.toLocalFile())) paths << url.toLocalFile();
        else if (leftOut != nullptr)
            leftOut->append(url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString());
    }
    return paths;
}
