#pragma once
// The first section: "Kies de briefingen" and the button that opens the dialog, the hint that
// files can be dropped too, the note of a drop that took none, and a line about the last run
// with its folder and the files it did not make.
#include "pages/section_box.hpp"

class ElidedLabel;

class ChooseSection : public SectionBox {
    Q_OBJECT
public:
    explicit ChooseSection(QWidget* parent);

    // Shown or hidden; its button works only while it shows.
    void setShown(bool shown);
    // The hint says whether letting go would take the dragged files.
    void setDropHint(bool willTake);
    // Why a drop took nothing; empty hides it.
    void setNote(const QString& note);
    // The last run: what was written where (folder in native form), and what went wrong.
    // folder: empty when the last run wrote nothing, which leaves out "Map openen".
    void setLastRun(const QString& summary, const QString& problem, const QString& folder);
    void offerUnmadeFiles(bool offered);
    void takeFocus();

signals:
    void chooseClicked();
    void openFolderClicked();
    void chooseUnmadeClicked();

private:
    QWidget* _makeLastRunRow();

    QPushButton* _choose;
    QLabel* _dropHint;
    QLabel* _note;
    QWidget* _lastRunRow;
    ElidedLabel* _lastRun;
    QPushButton* _openFolder;
    ElidedLabel* _lastRunProblem;
    QPushButton* _chooseUnmade;
};
