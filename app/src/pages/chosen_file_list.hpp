#pragma once
// The chosen files, one line each ("File: '<path>'"), shortened in the middle with the whole path
// in the tooltip. A file that failed is marked (icon, colour, the reason in its tooltip). The
// list takes the keyboard focus, so a long list scrolls with the arrow keys, and Delete (or the
// context menu) asks to take the selected file out; the page owning the files decides.
#include <QListWidget>
#include <QString>
#include <QStringList>

class QContextMenuEvent;
class QKeyEvent;

class ChosenFileList : public QListWidget {
    Q_OBJECT
public:
    explicit ChosenFileList(QWidget* parent = nullptr);

    // Shows the files in order; a mark stays on its file while that file is in the list.
    void setFiles(const QStringList& paths);
    // Marks the file as the one that failed, with the reason for its tooltip; one mark at a time.
    void markFailed(const QString& path, const QString& reason);
    // The rows lose their mark at the next setFiles.
    void clearMark();
    const QString& markedFile() const { return _markedFile; }
    // False while a run works on the files: nothing may be taken out then.
    void setRemovable(bool removable) { _removable = removable; }

    // A few rows: the list takes the height that is free, but where the window must scroll
    // (a small screen, a large scale), it does not claim more than that.
    QSize sizeHint() const override;

signals:
    void removeRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void _showMark();

    QStringList _paths;
    QString _markedFile;
    QString _markReason;
    bool _removable = true;
};
