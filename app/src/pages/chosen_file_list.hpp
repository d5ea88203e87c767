#pragma once
// The chosen files, one line each ("File: '<path>'"), the folder shortened before the file name,
// with the whole path in the tooltip, and at the line's right end what the check found in the file ("14 kolommen ·
// 1.204 rijen", or a problem). A file that failed or that the check found wrong is marked (icon,
// colour, the reason in its tooltip). The list takes the keyboard focus, so a long list scrolls
// with the arrow keys, Delete (or the context menu) asks to take the selected file out and Enter
// asks to make the briefings, and a double-click (or the context menu) asks for a preview of a
// file's briefing; the page owning the files decides.
#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QContextMenuEvent;
class QFontMetrics;
class QFocusEvent;
class QKeyEvent;

// What the list says of one file beside its path.
struct FileStatus {
    QString text;          // short, at the row's end; empty says nothing
    bool problem = false;  // the file will not make a briefing: marked
    QString reason;        // a sentence for the tooltip, for a problem
};

class ChosenFileList : public QListWidget {
    Q_OBJECT
public:
    // The status text of a row, as the row shows it at its right end.
    static constexpr int kStatusRole = Qt::UserRole + 1;
    // The file's path, as the row names it.
    static constexpr int kPathRole = Qt::UserRole + 2;

    // The row's text "File: '<path>'" within width: the folder gives way from its start
    // ("File: '…/Documenten/week 12.xlsx'"), the file name never, unless not even it fits.
    static QString rowText(const QString& path, const QFontMetrics& metrics, int width);

    explicit ChosenFileList(QWidget* parent = nullptr);

    // Shows the files in order; a mark stays on its file while that file is in the list, and so
    // does each file's status.
    void setFiles(const QStringList& paths);
    // Marks the file as the one that failed, with the reason for its tooltip; one mark at a time.
    void markFailed(const QString& path, const QString& reason);
    // The rows lose their mark at the next setFiles.
    void clearMark();
    const QString& markedFile() const { return _markedFile; }
    // Every file with a mark, the failed one's or the check's, in list order.
    QStringList markedFiles() const;
    // Selects the marked file (the failed one, else the first the check marked, else the current
    // row), scrolls it into sight and takes the focus, so that Delete takes it out.
    void focusMarked();
    // What the check says of a file; kept until the file leaves the list.
    void setStatus(const QString& path, const FileStatus& status);
    FileStatus status(const QString& path) const { return _status.value(path); }
    // False while a run works on the files: nothing may be taken out then.
    void setRemovable(bool removable) { _removable = removable; }

    // A few rows: the list takes the height that is free, but where the window must scroll
    // (a small screen, a large scale), it does not claim more than that.
    QSize sizeHint() const override;

signals:
    void removeRequested(int row);
    // Double-click, or "Voorbeeld bekijken" in the context menu.
    void previewRequested(int row);
    void makeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The current row shows as selected as soon as the list has the focus, so that Delete,
    // which takes out only a selected row, works at once after Tab.
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void _showRow(int row);
    void _showMark();

    QStringList _paths;
    QString _markedFile;
    QString _markReason;
    QHash<QString, FileStatus> _status;
    bool _removable = true;
};
