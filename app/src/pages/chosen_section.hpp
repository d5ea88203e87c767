#pragma once
// The second section: the chosen files under "gekozen briefingen:" with their count, the note of
// a drop that left files out, the other folder when one was picked, the make button, the
// progress of a run with its stop button, and the way back to choosing.
#include <QStringList>

#include "pages/chosen_file_list.hpp"
#include "pages/section_box.hpp"

class ElidedLabel;
class QBoxLayout;
class QResizeEvent;
class QProgressBar;

class ChosenSection : public SectionBox {
    Q_OBJECT
public:
    explicit ChosenSection(QWidget* parent);

    void setFiles(const QStringList& paths);
    // What the check found in a file, at its row's end.
    void setFileStatus(const QString& path, const FileStatus& status);
    // The line under the list; empty: just the count of files.
    void setCountText(const QString& text);
    // Where the briefing files go when that is not the first file's folder; empty hides it.
    void setOutFolder(const QString& folder);
    // What a drop left out; empty hides it.
    void setDropNote(const QString& note);
    // Shown or hidden; while a run works on the list nothing can be taken out, made again or
    // left, and the progress shows with "Stoppen" until the stop is asked.
    void setState(bool shown, bool working, bool stopping);
    // The bar's value of maximum (0: busy without a measure) and the line above it.
    void showProgress(int value, int maximum, const QString& text);

    // The file that failed, marked with the reason; the mark goes at the next new list.
    void markFailed(const QString& path, const QString& reason);
    void clearMark();
    void focusList();
    // The marked file selected and in sight, with the focus on the list.
    void focusMarked();
    // The button to press next takes the focus: make, or during a run Stoppen; false when
    // neither can be pressed.
    bool takeFocus();

    // The offer beside the count line to take out every marked file at once; shown while some,
    // not all, of the files are marked and no run goes.
    QPushButton* removeMarkedButton() const { return _removeMarked; }
    QStringList markedFiles() const { return _list->markedFiles(); }

signals:
    void makeClicked();
    void stopClicked();
    void backClicked();
    void removeRequested(int row);
    void removeMarkedRequested(const QStringList& paths);
    void previewRequested(int row);

private:
    QWidget* _makeProgressRow();
    QWidget* _makeCountRow();
    void _offerRemoveMarked();
    void _placeCountRow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:

    ChosenFileList* _list;
    QLabel* _count;
    QPushButton* _removeMarked;
    QBoxLayout* _countLine;
    bool _working = false;
    QString _countText;
    QLabel* _dropNote;
    ElidedLabel* _outFolder;
    QPushButton* _make;
    QWidget* _progressRow;
    QLabel* _progressText;
    QProgressBar* _progressBar;
    QPushButton* _stop;
    QPushButton* _back;
};
