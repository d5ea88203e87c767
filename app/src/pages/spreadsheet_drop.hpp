#pragma once
// Spreadsheets dragged from the file manager onto a widget (the page): the drag is taken while
// the owner says so, the widget can show that letting go would take the files, and a drop
// hands over the spreadsheets and the names of what it left out.
#include <QObject>
#include <QStringList>

#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

class SpreadsheetDrop : public QObject {
    Q_OBJECT
public:
    // Asked at every drag and drop: whether files may come in now.
    using Taking = std::function<bool()>;

    // Watches target, which from now on takes drops.
    SpreadsheetDrop(QWidget* target, Taking taking);

    // True while dragged files hold a spreadsheet that a drop would take.
    bool willTake() const { return _willTake; }

signals:
    void willTakeChanged(bool willTake);
    // A drop was taken: the local spreadsheets in order, and the names of the rest (urls that
    // are no local file as they read). Either list may be empty, not both.
    void dropped(const QStringList& paths, const QStringList& leftOut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onDragMove(QDragMoveEvent* event);
    void _onDrop(QDropEvent* event);
    void _setWillTake(bool willTake);
    static QStringList _spreadsheets(const QMimeData* mimeData, QStringList* leftOut = nullptr);

    Taking _taking;
    bool _willTake = false;
};
