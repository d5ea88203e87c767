#include "pages/my_home_page.hpp"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtDebug>

#include <optional>
#include <utility>

#include "pages/briefing_run.hpp"
#include "pages/check_texts.hpp"
#include "pages/choose_section.hpp"
#include "pages/chosen_section.hpp"
#include "pages/file_check.hpp"
#include "pages/finish_section.hpp"
#include "pages/last_folder.hpp"
#include "pages/preview_dialog.hpp"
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
    _check = new FileCheck(this);
    _connectSections();
    _addShortcuts();
    _rebuild();
}

// The platform's dialogs and file manager; tests put their own in through the setters.
void MyHomePage::_useDefaultServices() {
    _chooser = dialogs::chooseFiles;
    _warner = dialogs::showWarning;
    _folderOpener = dialogs::openFolder;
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
    // Little room above and below: on a small screen at a large scale every pixel of height counts.
    row->setContentsMargins(8, 2, 8, 2);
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
    connect(_chosenSection, &ChosenSection::removeMarkedRequested, this, &MyHomePage::_onRemoveFiles);
    connect(_chosenSection, &ChosenSection::previewRequested, this, &MyHomePage::_onPreview);
    connect(_finishSection, &FinishSection::openFolderClicked, this, &MyHomePage::_openFolder);
    connect(_drop, &SpreadsheetDrop::willTakeChanged, this, [this](bool willTake) {
        theme::styleDropTarget(_content, willTake);
        _chooseSection->setDropHint(willTake);
        // The note of the last drop is about other files than those now dragged.
        if (willTake) {
            _chooseSection->setNote(QString());
            _chosenSection->setDropNote(QString());
        }
    });
    connect(_drop, &SpreadsheetDrop::dropped, this, &MyHomePage::_onFilesDropped);
    connect(_run, &BriefingRun::progressChanged, _chosenSection, &ChosenSection::showProgress);
    connect(_run, &BriefingRun::finished, this, &MyHomePage::_onRunFinished);
    connect(_run, &BriefingRun::failed, this, &MyHomePage::_onRunFailed);
    connect(_run, &BriefingRun::resultTimeUp, this, &MyHomePage::_onFinishTimeout);
    connect(_check, &FileCheck::progress, this, [this](const QString& path, int percent) {
        // A mark of the list stays while the file is read.
        if (_clashes.contains(path) || _unwritable.contains(path)) return;
        _chosenSection->setFileStatus(path, check_texts::checkingStatus(percent));
    });
    connect(_check, &FileCheck::checked, this, &MyHomePage::_onFileChecked);
    // A file changed or renamed since its check says "wordt gecontroleerd…" again at once.
    connect(_check, &FileCheck::changedOnDisk, this, [this] {
        if (_showChosen && !isWorking()) _checkChosenFiles();
    });
}

void MyHomePage::_onFileChecked(const QString& path, const CheckResult&) {
    _chosenSection->setFileStatus(path, _statusOf(path));
    _showCount();
}

void MyHomePage::_findListProblems() {
    _clashes.clear();
    _unwritable.clear();
    const QString folder = _briefingFolder();
    const QFileInfo folderInfo(folder);
    const bool folderWritable = folderInfo.isDir() && folderInfo.isWritable();
    QHash<QString, QString> firstByBriefing;
    for (const QString& path : std::as_const(_spreadsheet)) {
        const std::string file = path.toStdString();
        const QString key = QString::fromStdString(briefing::SpreadsheetHandler::briefingNameKey(file));
        const QString name = QString::fromStdString(briefing::SpreadsheetHandler::briefingNameOf(file));
        if (const auto earlier = firstByBriefing.constFind(key); earlier != firstByBriefing.constEnd()) {
            _clashes.insert(path, check_texts::clashStatus(name, *earlier));
            continue;
        }
        firstByBriefing.insert(key, path);
        // A folder where the briefing file should go is in the way as much as a folder that
        // cannot be written.
        if (!folderWritable || QFileInfo(folder + QLatin1Char('/') + name).isDir())
            _unwritable.insert(path, check_texts::unwritableStatus(path, folder, QDir::homePath()));
    }
}

FileStatus MyHomePage::_statusOf(const QString& path) const {
    if (const auto clash = _clashes.constFind(path); clash != _clashes.constEnd()) return *clash;
    const std::optional<CheckResult> result = _check->result(path);
    if (result && !result->read) return check_texts::statusOf(*result, _briefingFolder(), QDir::homePath());
    if (const auto unwritable = _unwritable.constFind(path); unwritable != _unwritable.constEnd()) return *unwritable;
    if (result) return check_texts::statusOf(*result, _briefingFolder(), QDir::homePath());
    if (path == _check->current()) return check_texts::checkingStatus(_check->currentPercent());
    return FileStatus{};
}

void MyHomePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && _showChosen && !isWorking())
        _checkChosenFiles();
}

// How many of the chosen files the check found ready, and how many it found wrong.
void MyHomePage::_showCount() {
    int ready = 0, problems = 0;
    for (const QString& path : std::as_const(_spreadsheet)) {
        if (_clashes.contains(path) || _unwritable.contains(path)) {
            ++problems;
            continue;
        }
        const std::optional<CheckResult> result = _check->result(path);
        if (!result) continue;
        if (check_texts::isReady(*result)) ++ready;
        else ++problems;
    }
    _chosenSection->setCountText(check_texts::countLine(static_cast<int>(_spreadsheet.size()), ready, problems));
}

QString MyHomePage::_briefingFolder() const {
    if (!_outFolder.isEmpty()) return _outFolder;
    return _spreadsheet.isEmpty() ? QString() : QFileInfo(_spreadsheet.front()).path();
}

// The check reads the chosen list, except while a run has the machine.
void MyHomePage::_checkChosenFiles() {
    _findListProblems();
    for (const QString& path : std::as_const(_spreadsheet)) _chosenSection->setFileStatus(path, _statusOf(path));
    _check->setFiles(_spreadsheet);
    _showCount();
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
    const QStringList chosen = chooser(this, filter, last_folder::startFolder());
    if (chosen.isEmpty()) return;  // cancelled

    spreadsheet_files::printList(chosen);
    last_folder::remember(chosen.front());
    if (!self) return;  // the window went away while the dialog was open
    if (isWorking() || _showFinish) return;  // a drop started a run meanwhile
    // A name typed into the dialog may carry any extension: it is named at once, as on a drop.
    QStringList leftOut;
    const QStringList paths = spreadsheet_files::supportedOnly(chosen, &leftOut);
    _takeFiles(paths, leftOut);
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
    _checkChosenFiles();
}

void MyHomePage::_onFilesDropped(const QStringList& paths, const QStringList& leftOut) {
    if (!paths.isEmpty()) {
        spreadsheet_files::printList(paths);
        last_folder::remember(paths.front());
    }
    _takeFiles(paths, leftOut);
}

void MyHomePage::openFiles(const QStringList& files) {
    QStringList leftOut;
    const QStringList paths = spreadsheet_files::supportedOnly(files, &leftOut);
    if (isWorking() || _showFinish) {
        // Taken once the run and its result are over, so that neither is cut short.
        _pendingFiles << files;
        return;
    }
    if (!paths.isEmpty()) {
        spreadsheet_files::printList(paths);
        last_folder::remember(paths.front());
    }
    // Opened one at a time from the file manager, files join the list on screen; a file listed
    // already stays listed once.
    if (_showChosen && !paths.isEmpty()) {
        _chosenSection->setDropNote(run_texts::leftOutNote(leftOut));
        _spreadsheet = spreadsheet_files::withoutRepeats(_spreadsheet + paths);
        _rebuild();
        _checkChosenFiles();
        return;
    }
    _takeFiles(paths, leftOut);
}

void MyHomePage::_takeFiles(const QStringList& paths, const QStringList& leftOut) {
    if (paths.isEmpty()) {
        // Nothing to take: the section stays, and says why.
        const QString note = run_texts::leftOutNote(leftOut);
        _chooseSection->setNote(note);
        _chosenSection->setDropNote(note);
        _rebuild();
        return;
    }
    // One road for the dialog, a drop and the file manager; new files replace the chosen list.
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
    // The file that broke the column rule keeps its mark, so the button does not repeat it.
    if (!_unmadeMark.isEmpty()) _chosenSection->markFailed(_unmadeFiles.front(), _unmadeMark);
    _rebuild();
    // Selected and with the focus, so that Delete takes it out and Enter does not repeat it.
    if (!_unmadeMark.isEmpty()) _chosenSection->focusMarked();
}

// Delete on a row: the rest can be made without the file that failed. The last one out leads
// back to choosing.
void MyHomePage::_onRemoveFile(int row) {
    if (!_showChosen || isWorking() || row < 0 || row >= _spreadsheet.size()) return;
    _spreadsheet.removeAt(row);
    _afterRemoval();
}

// The offer beside the count line: every file known to fail leaves the list in one step.
void MyHomePage::_onRemoveFiles(const QStringList& paths) {
    if (!_showChosen || isWorking() || paths.isEmpty()) return;
    for (const QString& path : paths) _spreadsheet.removeAll(path);
    _afterRemoval();
}

// What is left is checked again and keeps the focus; the last one out leads back to choosing.
void MyHomePage::_afterRemoval() {
    if (_spreadsheet.isEmpty()) {
        _showChosen = false;
        _showChoose = true;
    }
    _rebuild();
    _checkChosenFiles();
    if (_showChosen) _chosenSection->focusList();
}

void MyHomePage::_onPreview(int row) {
    if (!_showChosen || isWorking() || row < 0 || row >= _spreadsheet.size()) return;
    auto* preview = new PreviewDialog(this, _spreadsheet[row], _briefingFolder());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
}

void MyHomePage::_on_makeBriefingFiles() {
    if (!_showChosen || _spreadsheet.isEmpty() || isWorking()) return;
    _startRun();
}

void MyHomePage::_startRun() {
    // The run has the machine; the check takes up what is left once it ends.
    if (!_check->current().isEmpty()) _chosenSection->setFileStatus(_check->current(), FileStatus{});
    _check->setPaused(true);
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
    _unmadeMark = run_texts::columnRuleMark(details);
    _unmadeOutFolder = _outFolder;
    const QString folder = details.written.empty() ? QString() : QDir::toNativeSeparators(_lastRunFolder);
    _finishSection->showResult(_finishMsg, run_texts::resultDetails(details), folder);
    _chooseSection->setLastRun(run_texts::lastRunSummary(details), run_texts::lastRunProblem(details), folder);
    _showChosen = false;
    _showFinish = true;
    _rebuild();
    // The list has been read to the end: nothing is left to check.
    _check->setFiles({});
    _check->setPaused(false);
    emit runEnded();
}

void MyHomePage::_onRunFailed(const RunFailure& failure) {
    // The chosen list stays, with the button to try again and the way back.
    const QString folder = _outFolder.isEmpty() ? QFileInfo(_spreadsheet.front()).path() : _outFolder;
    qCritical().noquote() << "Cannot make the briefing file of" << failure.file << "-" << technicalText(failure);
    const QString lead = leadSentence(failure, folder, QDir::homePath());
    // The file is marked, so that it can be found and taken out; the rest can then be made.
    const bool inFile = isCauseInFile(failure.cause) && _spreadsheet.contains(failure.file);
    if (inFile) _chosenSection->markFailed(failure.file, lead);
    _rebuild();
    _check->setPaused(false);

    QStringList text{lead};
    if (!failure.written.isEmpty()) text << writtenSentence(failure);
    // The check may have marked more files than the one that failed (or, for a clash or a folder
    // in the way, the file to blame): all go in one step.
    const qsizetype marked = _chosenSection->markedFiles().size();
    const bool offerRemoval = marked > 0 && marked < _spreadsheet.size();
    if (offerRemoval && marked == 1)
        text << tr("Haal het gemarkeerde bestand uit de lijst (Delete) om de andere te maken.");
    else if (offerRemoval)
        text << tr("Haal de %1 gemarkeerde bestanden uit de lijst om de andere te maken.").arg(marked);
    WarningMessage message{tr("Plimo - briefing generator"), text.join(QStringLiteral("\n\n")),
                           detailsText(failure, folder), failure.cause == FailureCause::FolderNotWritable,
                           offerRemoval ? run_texts::removeMarkedText(marked) : QString()};
    QPointer<MyHomePage> self(this);
    const Warner warner = _warner;
    const WarningAnswer answer = warner(this, message);
    if (!self) return;
    // The warning's advice works at once: Delete takes out the marked file, which is in sight;
    // Enter on a button would only repeat the failure.
    if (_showChosen && !isWorking()) _chosenSection->focusMarked();
    // Told after the warning, so that a window waiting to close shows it first.
    emit runEnded();
    if (answer == WarningAnswer::ChooseOtherFolder && self) _askForOtherFolder();
    if (answer == WarningAnswer::RemoveMarked && self) _onRemoveFiles(_chosenSection->markedFiles());
    if (self) _takePendingFiles();
}

// The first file's folder cannot be written (a mail attachment, a read-only share): the same
// list goes into a folder the user picks, at once.
void MyHomePage::_askForOtherFolder() {
    if (!_showChosen || isWorking() || _spreadsheet.isEmpty()) return;
    QPointer<MyHomePage> self(this);
    const FolderChooser chooser = _folderChooser;
    // Not the folder that just refused the briefings: one the user can write in.
    const QString folder = chooser(this, last_folder::writableFolder());
    if (!self || folder.isEmpty() || !_showChosen || isWorking()) return;
    _outFolder = QDir::cleanPath(folder);
    _startRun();
}

void MyHomePage::_onFinishTimeout() {
    _showFinish = false;
    _showChoose = true;
    _rebuild();
    _takePendingFiles();
}

void MyHomePage::showWaitingFiles() {
    if (isWorking() || _pendingFiles.isEmpty()) return;
    if (_showFinish) _run->endResultTime();  // which takes them
    else _takePendingFiles();
}

void MyHomePage::_takePendingFiles() {
    if (_pendingFiles.isEmpty() || isWorking() || _showFinish) return;
    openFiles(std::exchange(_pendingFiles, {}));
}

void MyHomePage::_openFolder() {
    if (_lastRunFolder.isEmpty()) return;
    if (_folderOpener(_lastRunFolder)) return;
    // No file manager to open it: the path, where it can be selected and copied.
    const Warner warner = _warner;
    warner(this, WarningMessage{tr("Plimo - briefing generator"),
                                tr("Er is geen programma om de map te openen. De briefingen staan in:\n%1")
                                    .arg(QDir::toNativeSeparators(_lastRunFolder)),
                                QString(), false, QString()});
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
