#include "pages/my_home_page.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include "pages/briefing_run.hpp"
#include "pages/choose_section.hpp"
#include "pages/chosen_section.hpp"
#include "pages/finish_section.hpp"
#include "pages/last_folder.hpp"
#include "pages/run_texts.hpp"
#include "pages/spreadsheet_drop.hpp"
#include "pages/spreadsheet_files.hpp"
#include "pages/theme.hpp"

namespace {

// Beyond this the sections stop widening and stay centred.
constexpr int kContentMaxWidth = 760;

}  // namespace

MyHomePage::MyHomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePage"));
    theme::stylePage(this);
    _useDefaultServices();
    _chooseSection = new ChooseSection(this);
    _chosenSection = new ChosenSection(this);
    _finishSection = new FinishSection(this);
    _layOutSections();
    _drop = new SpreadsheetDrop(this, [this] { return _takesFiles(); });
    _run = new BriefingRun(this);
    _connectSections();
    _addShortcuts();
    _rebuild();
}

// The platform's dialogs and file manager; tests put their own in through the setters.
void MyHomePage::_useDefaultServices() {
    _chooser = dialogs::chooseFiles;
    _warner = dialogs::showWarning;
    _folderOpener = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    _folderChooser = dialogs::chooseFolder;
}

// Centred column of at most kContentMaxWidth; a hidden section takes no space in a box
// layout, and the chosen section takes the height the others leave.
void MyHomePage::_layOutSections() {
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("content"));
    _content->setMaximumWidth(kContentMaxWidth);
    theme::styleDropTarget(_content, false);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(_chooseSection);
    column->addWidget(_chosenSection, 100);
    column->addWidget(_finishSection);
    column->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addStretch(1);
    row->addWidget(_content, 100);
    row->addStretch(1);
}

// Each button to its handler; the page frames itself while it would take dragged spreadsheets;
// the run reports into the chosen section and back to the page.
void MyHomePage::_connectSections() {
    connect(_chooseSection, &ChooseSection::chooseClicked, this, &MyHomePage::_on_SelectSpreadsheet);
    connect(_chooseSection, &ChooseSection::openFolderClicked, this, &MyHomePage::_openFolder);
    connect(_chooseSection, &ChooseSection::chooseUnmadeClicked, this, &MyHomePage::_on_ChooseUnmadeFiles);
    connect(_chosenSection, &ChosenSection::makeClicked, this, &MyHomePage::_on_makeBriefingFiles);
    connect(_chosenSection, &ChosenSection::stopClicked, this, &MyHomePage::requestStop);
    connect(_chosenSection, &ChosenSection::backClicked, this, &MyHomePage::_on_ChooseOtherFiles);
    connect(_chosenSection, &ChosenSection::removeRequested, this, &MyHomePage::_onRemoveFile);
    connect(_finishSection, &FinishSection::openFolderClicked, this, &MyHomePage::_openFolder);
    connect(_drop, &SpreadsheetDrop::willTakeChanged, this, [this](bool willTake) {
        theme::styleDropTarget(_content, willTake);
        _chooseSection->setDropHint(willTake);
    });
    connect(_drop, &SpreadsheetDrop::dropped, this, &MyHomePage::_onFilesDropped);
    connect(_run, &BriefingRun::progressChanged, _chosenSection, &ChosenSection::showProgress);
    connect(_run, &BriefingRun::finished, this, &MyHomePage::_onRunFinished);
    connect(_run, &BriefingRun::failed, this, &MyHomePage::_onRunFailed);
    connect(_run, &BriefingRun::resultTimeUp, this, &MyHomePage::_onFinishTimeout);
}

// Mnemonics are hidden on macOS, so choosing also has the platform's Open keys; from the
// chosen list they replace it once the dialog is confirmed, and from the result they end its
// wait. Escape goes back from the list, or stops a run as "Stoppen" does.
void MyHomePage::_addShortcuts() {
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &MyHomePage::_onOpenKeys);
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, this, &MyHomePage::_onEscape);
}

void MyHomePage::_onOpenKeys() {
    if (isWorking()) return;
    if (_showFinish) _run->endResultTime();
    _on_SelectSpreadsheet();
}

void MyHomePage::_onEscape() {
    if (isWorking()) requestStop();
    else if (_showChosen) _on_ChooseOtherFiles();
}

void MyHomePage::setGenerator(BriefingGenerator generator) { _run->setGenerator(std::move(generator)); }

void MyHomePage::setFinishInterval(int milliseconds) { _run->setFinishInterval(milliseconds); }

bool MyHomePage::isWorking() const { return _run->isWorking(); }

// Files come in, by the dialog or a drop, while the page shows no result and no run is going.
bool MyHomePage::_takesFiles() const { return (_showChoose || _showChosen) && !isWorking(); }

void MyHomePage::_on_SelectSpreadsheet() {
    if (isWorking()) return;
    QPointer<MyHomePage> self(this);
    // A copy: the page, and with it _chooser, may be gone when the dialog returns.
    const Chooser chooser = _chooser;
    const QString filter = spreadsheet_files::dialogFilter();
    const QStringList paths = chooser(this, filter, last_folder::startFolder());
    if (paths.isEmpty()) return;  // cancelled

    spreadsheet_files::printList(paths);
    last_folder::remember(paths.front());

    if (!self) return;  // the window went away while the dialog was open
    if (isWorking() || _showFinish) return;  // a drop started a run meanwhile
    _onFilesChosen(paths);
}

void MyHomePage::_onFilesChosen(const QStringList& paths, const QStringList& leftOut) {
    // One file chosen twice would make the same briefing twice: it is listed once.
    _spreadsheet = spreadsheet_files::withoutRepeats(paths);
    _outFolder.clear();
    _chosenSection->clearMark();
    _chosenSection->setDropNote(run_texts::leftOutNote(leftOut));
    _chooseSection->setNote(QString());
    _showChoose = false;
    _showChosen = true;
    _rebuild();
}

void MyHomePage::_onFilesDropped(const QStringList& paths, const QStringList& leftOut) {
    if (paths.isEmpty()) {
        // Nothing to take: the section stays, and says why.
        const QString note = run_texts::leftOutNote(leftOut);
        _chooseSection->setNote(note);
        _chosenSection->setDropNote(note);
        _rebuild();
        return;
    }
    // Same road as the dialog's result; a drop on the chosen list replaces it.
    spreadsheet_files::printList(paths);
    _onFilesChosen(paths, leftOut);
}

void MyHomePage::_on_ChooseOtherFiles() {
    if (!_showChosen || isWorking()) return;
    _showChosen = false;
    _showChoose = true;
    _rebuild();
}

void MyHomePage::_on_ChooseUnmadeFiles() {
    if (!_showChoose || isWorking() || _unmadeFiles.isEmpty()) return;
    spreadsheet_files::printList(_unmadeFiles);
    _onFilesChosen(_unmadeFiles);
    _outFolder = _unmadeOutFolder;
    _rebuild();
}

// Delete on a row: the rest can be made without the file that failed. The last one out leads
// back to choosing.
void MyHomePage::_onRemoveFile(int row) {
    if (!_showChosen || isWorking() || row < 0 || row >= _spreadsheet.size()) return;
    _spreadsheet.removeAt(row);
    if (_spreadsheet.isEmpty()) {
        _showChosen = false;
        _showChoose = true;
    }
    _rebuild();
    if (_showChosen) _chosenSection->focusList();
}

void MyHomePage::_on_makeBriefingFiles() {
    if (!_showChosen || _spreadsheet.isEmpty() || isWorking()) return;
    _startRun();
}

void MyHomePage::_startRun() {
    _chosenSection->clearMark();
    _run->start(_spreadsheet, _outFolder);
    _rebuild();
}

void MyHomePage::requestStop() {
    if (!isWorking()) return;
    _run->requestStop();
    _rebuild();
}

void MyHomePage::_onRunFinished(const QString& message, const briefing::RunDetails& details) {
    _finishMsg = message;
    _lastRunFolder = QString::fromStdString(details.folder);
    _unmadeFiles = run_texts::unmadeFiles(details);
    _unmadeOutFolder = _outFolder;
    const QString folder = QDir::toNativeSeparators(_lastRunFolder);
    _finishSection->showResult(_finishMsg, run_texts::resultDetails(details), folder);
    _chooseSection->setLastRun(run_texts::lastRunSummary(details), run_texts::lastRunProblem(details), folder);
    _showChosen = false;
    _showFinish = true;
    _rebuild();
    emit runEnded();
}

void MyHomePage::_onRunFailed(const RunFailure& failure) {
    // The chosen list stays, with the button to try again and the way back.
    const QString folder = _outFolder.isEmpty() ? QFileInfo(_spreadsheet.front()).path() : _outFolder;
    qCritical().noquote() << "Cannot make the briefing file of" << failure.file << "-" << technicalText(failure);
    const QString lead = leadSentence(failure, folder, QString::fromLocal8Bit(qgetenv("HOME")));
    // The file is marked, so that it can be found and taken out; the rest can then be made.
    const bool inFile = isCauseInFile(failure.cause) && _spreadsheet.contains(failure.file);
    if (inFile) _chosenSection->markFailed(failure.file, lead);
    _rebuild();

    QStringList text{lead};
    if (!failure.written.isEmpty()) text << writtenSentence(failure);
    if (inFile && _spreadsheet.size() > 1)
        text << tr("Haal het gemarkeerde bestand uit de lijst (Delete) om de andere te maken.");
    WarningMessage message{tr("Plimo - briefing generator"), text.join(QStringLiteral("\n\n")),
                           detailsText(failure, folder), failure.cause == FailureCause::FolderNotWritable};
    QPointer<MyHomePage> self(this);
    const Warner warner = _warner;
    const WarningAnswer answer = warner(this, message);
    if (!self) return;
    // Told after the warning, so that a window waiting to close shows it first.
    emit runEnded();
    if (answer == WarningAnswer::ChooseOtherFolder && self) _askForOtherFolder();
}

// The first file's folder cannot be written (a mail attachment, a read-only share): the same
// list goes into a folder the user picks, at once.
void MyHomePage::_askForOtherFolder() {
    if (!_showChosen || isWorking() || _spreadsheet.isEmpty()) return;
    QPointer<MyHomePage> self(this);
    const FolderChooser chooser = _folderChooser;
    const QString folder = chooser(this, last_folder::startFolder());
    if (!self || folder.isEmpty() || !_showChosen || isWorking()) return;
    _outFolder = QDir::cleanPath(folder);
    _startRun();
}

void MyHomePage::_onFinishTimeout() {
    _showFinish = false;
    _showChoose = true;
    _rebuild();
}

void MyHomePage::_openFolder() {
    if (_lastRunFolder.isEmpty()) return;
    if (_folderOpener(_lastRunFolder)) return;
    // No file manager to open it: the path, where it can be selected and copied.
    const Warner warner = _warner;
    warner(this, WarningMessage{tr("Plimo - briefing generator"),
                                tr("Er is geen programma om de map te openen. De briefings staan in:\n%1")
                                    .arg(QDir::toNativeSeparators(_lastRunFolder)),
                                QString(), false});
}

// The sections follow the state: which one shows, what the chosen one lists, whether a run
// goes on; the button that shows takes the focus, for a hidden or disabled one would keep it.
void MyHomePage::_rebuild() {
    const bool working = isWorking();
    _chosenSection->setFiles(_spreadsheet);
    _chosenSection->setOutFolder(_outFolder);
    _chooseSection->setShown(_showChoose);
    _chosenSection->setState(_showChosen, working, _run->isStopping());
    _finishSection->setVisible(_showFinish);
    _chooseSection->offerUnmadeFiles(!_unmadeFiles.isEmpty());
    // Busy, yet still answering: the arrow with the busy sign, not the blocking wait cursor.
    if (working) setCursor(Qt::BusyCursor);
    else unsetCursor();

    if (_showChoose) _chooseSection->takeFocus();
    else if (!(_showChosen && _chosenSection->takeFocus())) setFocus(Qt::OtherFocusReason);
}
