/*
 * Builds the section where files are chosen and shows what its owner tells it about drags, drops
 * and the last run. Clicks go straight out as signals; the section opens no dialog or folder
 * itself. The setters change texts and visibility, and the last-run widgets sit together in one
 * row that is shown or hidden as a whole. That row must be built before the tab order and the
 * connections, which use its buttons.
 */
#include "pages/choose_section.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/elided_label.hpp"
#include "pages/theme.hpp"

namespace {

constexpr int kChooseHeight = 80;

}  // namespace

ChooseSection::ChooseSection(QWidget* parent) : SectionBox(QStringLiteral("chooseSection"), kChooseHeight, parent) {
    auto* title = makeLabel(tr("Kies de briefingen"), this);
    title->setObjectName(QStringLiteral("chooseTitle"));
    _choose = makePushButton(tr("&Kies"), tr("Kies"), this);
    _choose->setObjectName(QStringLiteral("chooseButton"));
    theme::styleRaised(_choose);
    // Read out as it first reads, also while it asks to let go.
    _dropHint = makeLabel(tr("of sleep spreadsheets naar dit venster"), this);
    _dropHint->setObjectName(QStringLiteral("dropHint"));
    theme::styleMuted(_dropHint);
    _note = makeWrappingLabel(this);
    _note->setObjectName(QStringLiteral("chooseNote"));
    _lastRunRow = _makeLastRunRow();

    // Equal stretches above and below keep the block in the middle of the section's height.
    column()->addStretch(1);
    column()->addWidget(title, 0, Qt::AlignHCenter);
    column()->addWidget(_choose, 0, Qt::AlignHCenter);
    column()->addWidget(_dropHint, 0, Qt::AlignHCenter);
    column()->addWidget(_note);
    column()->addWidget(_lastRunRow);
    column()->addStretch(1);

    // The pairs form a chain, each starting where the one before ended, so Tab goes from choosing
    // to the folder and then to the files not made.
    setTabOrder(_choose, _openFolder);
    setTabOrder(_openFolder, _chooseUnmade);
    connect(_choose, &QPushButton::clicked, this, &ChooseSection::chooseClicked);
    connect(_openFolder, &QPushButton::clicked, this, &ChooseSection::openFolderClicked);
    connect(_chooseUnmade, &QPushButton::clicked, this, &ChooseSection::chooseUnmadeClicked);
    // Nothing to tell before a drop or a run.
    _note->hide();
    _lastRunRow->hide();
    // Hidden on their own as well as with the row, so that they do not appear along with it when a
    // summary first shows the row.
    _lastRunProblem->hide();
    _chooseUnmade->hide();
}

// The folder on one line, what went wrong on a line of its own (each shortened on its own, never
// into the other), and the way to choose the files not made again.
QWidget* ChooseSection::_makeLastRunRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("lastRunRow"));
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(2);
    _lastRun = new ElidedLabel(Qt::ElideMiddle, row);
    _lastRun->setObjectName(QStringLiteral("lastRun"));
    _openFolder = makePushButton(tr("Map openen"), tr("Map van de vorige keer openen"), row);
    _openFolder->setObjectName(QStringLiteral("lastRunFolderButton"));
    theme::styleFlat(_openFolder);
    // Made without a parent; addLayout below hands it to the row's layout, which then owns it.
    auto* folderLine = new QHBoxLayout;
    folderLine->addStretch(1);
    folderLine->addWidget(_lastRun);
    folderLine->addWidget(_openFolder);
    folderLine->addStretch(1);
    _lastRunProblem = new ElidedLabel(Qt::ElideMiddle, row);
    _lastRunProblem->setObjectName(QStringLiteral("lastRunProblem"));
    _lastRunProblem->setAlignment(Qt::AlignCenter);
    _chooseUnmade = makePushButton(tr("Niet gemaakte bestanden opnieuw kiezen"),
                                   tr("Niet gemaakte bestanden opnieuw kiezen"), row);
    _chooseUnmade->setObjectName(QStringLiteral("chooseUnmadeButton"));
    theme::styleFlat(_chooseUnmade);
    rowColumn->addLayout(folderLine);
    rowColumn->addWidget(_lastRunProblem);
    rowColumn->addWidget(_chooseUnmade, 0, Qt::AlignHCenter);
    return row;
}

// A hidden button would still answer a click() from code, a disabled one does not.
void ChooseSection::setShown(bool shown) {
    setVisible(shown);
    _choose->setEnabled(shown);
}

// With false the text goes back to what the constructor set, so the two wordings must stay the
// same.
void ChooseSection::setDropHint(bool willTake) {
    _dropHint->setText(willTake ? tr("Laat los om deze spreadsheets te kiezen")
                                : tr("of sleep spreadsheets naar dit venster"));
}

void ChooseSection::setNote(const QString& note) {
    _note->setText(note);
    _note->setVisible(!note.isEmpty());
}

// The summary decides over the whole row: when it is empty, the problem, the folder button and the
// offer of unmade files are out of sight too, whatever their own setting. With a summary but no
// problem or folder, the summary stands without them. The offer of unmade files is not touched
// here.
void ChooseSection::setLastRun(const QString& summary, const QString& problem, const QString& folder) {
    _lastRun->setFullText(summary);
    _lastRunProblem->setFullText(problem);
    _lastRunProblem->setVisible(!problem.isEmpty());
    _openFolder->setToolTip(folder);
    _openFolder->setVisible(!folder.isEmpty());
    _lastRunRow->setVisible(!summary.isEmpty());
}

// Shows only while the last-run row does. The choice is remembered while the row is hidden, so
// this may be called before or after setLastRun.
void ChooseSection::offerUnmadeFiles(bool offered) { _chooseUnmade->setVisible(offered); }

// Qt gives no focus to a disabled widget, so setShown(true) has to come first.
void ChooseSection::takeFocus() { _choose->setFocus(Qt::OtherFocusReason); }
