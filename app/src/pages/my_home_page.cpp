#include "pages/my_home_page.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <iostream>
#include <string>
#include <vector>

#include "pages/chosen_file_list.hpp"
#include "pages/elided_label.hpp"
#include "pages/last_folder.hpp"
#include "pages/run_texts.hpp"
#include "pages/theme.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

// Minimum heights of the three sections; a taller window gives the chosen list the rest.
constexpr int kChooseHeight = 80;
constexpr int kChosenHeight = 200;
constexpr int kFinishHeight = 200;
// Beyond this the sections stop widening and stay centred.
constexpr int kContentMaxWidth = 760;

QStringList supportedExtensions() {
    QStringList extensions;
    for (const std::string& extension : spreadsheet::Spreadsheet::getSupportedFileExtensions())
        extensions << QString::fromStdString(extension);
    return extensions;
}

// A section's box: at least its fixed height, and never less than its items need, for a box
// squeezed below that would draw them over each other; the window scrolls instead.
class SectionBox : public QFrame {
public:
    SectionBox(QWidget* parent, int minimumHeight) : QFrame(parent), _minimumHeight(minimumHeight) {}
    QSize minimumSizeHint() const override {
        const QSize items = QFrame::minimumSizeHint();
        return {items.width(), qMax(items.height(), _minimumHeight)};
    }
    QSize sizeHint() const override {
        const QSize items = QFrame::sizeHint();
        return {items.width(), qMax(items.height(), _minimumHeight)};
    }

private:
    int _minimumHeight;
};

QFrame* makeSection(QWidget* parent, int minimumHeight, const QString& name) {
    auto* section = new SectionBox(parent, minimumHeight);
    section->setObjectName(name);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    return section;
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // paths may hold "<"
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(text);
    return label;
}

// A label that wraps at spaces and never asks for width of its own.
QLabel* makeWrappingLabel(QWidget* parent) {
    auto* label = makeLabel(QString(), parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* makePushButton(const QString& text, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Outside a dialog a push button takes Enter only with auto-default; Space works anyway.
    button->setAutoDefault(true);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString fileReference(const QString& path) { return QStringLiteral("File: '") + path + QLatin1Char('\''); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// The list's text form, "[File: '/a.csv', File: '/b.csv']", as one console line.
void printFileList(const QStringList& paths) {
    QStringList references;
    for (const QString& path : paths) references << fileReference(path);
    std::cout << (QLatin1Char('[') + references.join(QStringLiteral(", ")) + QLatin1Char(']')).toStdString()
              << std::endl;
}

// The list without a file chosen twice, in the order first chosen.
QStringList withoutRepeats(const QStringList& paths) {
    QStringList kept, seen;
    for (const QString& path : paths) {
        if (seen.contains(QDir::cleanPath(path))) continue;
        seen << QDir::cleanPath(path);
        kept << path;
    }
    return kept;
}

}  // namespace

MyHomePage::MyHomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePage"));
    setAcceptDrops(true);
    theme::stylePage(this);
    _useDefaultServices();
    _buildChooseSection();
    _buildChosenSection();
    _buildFinishSection();
    _layOutSections();
    _connectButtons();
    _addShortcuts();
    _setUpFinishTimer();
    _startWorker();
    _rebuild();
}

// The platform's dialogs and file manager; tests put their own in through the setters.
void MyHomePage::_useDefaultServices() {
    _chooser = dialogs::chooseFiles;
    _warner = dialogs::showWarning;
    _folderOpener = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    _folderChooser = dialogs::chooseFolder;
}

// Choose: the fixed title and button, how else files come in, and the last run.
void MyHomePage::_buildChooseSection() {
    _chooseSection = makeSection(this, kChooseHeight, QStringLiteral("chooseSection"));
    _chooseButton = makePushButton(tr("&Kies"), tr("Kies"), this);
    theme::styleRaised(_chooseButton);
    _dropHintLabel = makeLabel(tr("of sleep spreadsheets naar dit venster"), this);
    theme::styleMuted(_dropHintLabel);
    _chooseNoteLabel = makeWrappingLabel(this);
    _chooseNoteLabel->setObjectName(QStringLiteral("chooseNote"));
    _lastRunRow = new QWidget(this);
    auto* lastRunColumn = new QVBoxLayout(_lastRunRow);
    lastRunColumn->setContentsMargins(0, 0, 0, 0);
    lastRunColumn->setSpacing(2);
    auto* lastRunLine = new QHBoxLayout;
    _lastRunLabel = new ElidedLabel(Qt::ElideMiddle, _lastRunRow);
    _lastRunLabel->setObjectName(QStringLiteral("lastRun"));
    _lastRunFolderButton = makePushButton(tr("Map openen"), tr("Map van de vorige keer openen"), _lastRunRow);
    theme::styleFlat(_lastRunFolderButton);
    lastRunLine->addStretch(1);
    lastRunLine->addWidget(_lastRunLabel);
    lastRunLine->addWidget(_lastRunFolderButton);
    lastRunLine->addStretch(1);
    // What went wrong last time, on a line of its own: shortened on its own, never into the folder.
    _lastRunProblemLabel = new ElidedLabel(Qt::ElideMiddle, _lastRunRow);
    _lastRunProblemLabel->setObjectName(QStringLiteral("lastRunProblem"));
    _lastRunProblemLabel->setAlignment(Qt::AlignCenter);
    _chooseUnmadeButton = makePushButton(tr("Niet gemaakte bestanden opnieuw kiezen"),
                                         tr("Niet gemaakte bestanden opnieuw kiezen"), _lastRunRow);
    theme::styleFlat(_chooseUnmadeButton);
    lastRunColumn->addLayout(lastRunLine);
    lastRunColumn->addWidget(_lastRunProblemLabel);
    lastRunColumn->addWidget(_chooseUnmadeButton, 0, Qt::AlignHCenter);
    auto* column = static_cast<QVBoxLayout*>(_chooseSection->layout());
    column->addStretch(1);
    column->addWidget(makeLabel(tr("Kies de briefingen"), this), 0, Qt::AlignHCenter);
    column->addWidget(_chooseButton, 0, Qt::AlignHCenter);
    column->addWidget(_dropHintLabel, 0, Qt::AlignHCenter);
    column->addWidget(_chooseNoteLabel);
    column->addWidget(_lastRunRow);
    column->addStretch(1);
}

// Chosen: the list takes the free height; then the make button, the progress of a run, and
// the way back.
void MyHomePage::_buildChosenSection() {
    _chosenSection = makeSection(this, kChosenHeight, QStringLiteral("chosenSection"));
    _chosenSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    _fileList = new ChosenFileList(this);
    _fileCountLabel = makeLabel(QString(), this);
    _fileCountLabel->setObjectName(QStringLiteral("fileCount"));
    theme::styleMuted(_fileCountLabel);
    _dropNoteLabel = makeWrappingLabel(this);
    _dropNoteLabel->setObjectName(QStringLiteral("dropNote"));
    _outFolderLabel = new ElidedLabel(Qt::ElideMiddle, this);
    _outFolderLabel->setObjectName(QStringLiteral("outFolder"));
    _outFolderLabel->setAlignment(Qt::AlignCenter);
    _makeButton = makePushButton(tr("&maak de upload files"), tr("maak de upload files"), this);
    theme::styleRaised(_makeButton);
    _progressRow = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(_progressRow);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    _progressLabel = makeWrappingLabel(_progressRow);
    _progressLabel->setObjectName(QStringLiteral("progress"));
    _progressBar = new QProgressBar(_progressRow);
    _progressBar->setTextVisible(false);
    _progressBar->setAccessibleName(tr("voortgang"));
    _stopButton = makePushButton(tr("Stoppen"), tr("Stoppen na het huidige bestand"), _progressRow);
    theme::styleFlat(_stopButton);
    auto* progressLine = new QHBoxLayout;
    progressLine->addWidget(_progressBar, 1);
    progressLine->addWidget(_stopButton);
    progressColumn->addWidget(_progressLabel);
    progressColumn->addLayout(progressLine);
    _backButton = makePushButton(tr("Andere bestanden kiezen"), tr("Andere bestanden kiezen"), this);
    theme::styleFlat(_backButton);
    auto* column = static_cast<QVBoxLayout*>(_chosenSection->layout());
    column->addWidget(makeLabel(tr("gekozen briefingen:"), this), 0, Qt::AlignHCenter);
    column->addWidget(_fileList, 1);
    column->addWidget(_fileCountLabel, 0, Qt::AlignHCenter);
    column->addWidget(_dropNoteLabel);
    column->addWidget(_outFolderLabel);
    column->addWidget(_makeButton, 0, Qt::AlignHCenter);
    column->addWidget(_progressRow);
    column->addWidget(_backButton, 0, Qt::AlignHCenter);
}

// Result: the fixed text, then what was done and where.
void MyHomePage::_buildFinishSection() {
    _finishSection = makeSection(this, kFinishHeight, QStringLiteral("finishSection"));
    _finishLabel = makeLabel(QString(), this);
    _finishLabel->setObjectName(QStringLiteral("finishMessage"));
    _finishLabel->setAccessibleName(tr("resultaat"));
    _resultDetailsLabel = makeWrappingLabel(this);
    _resultDetailsLabel->setObjectName(QStringLiteral("resultDetails"));
    _resultFolderLabel = new ElidedLabel(Qt::ElideMiddle, this);
    _resultFolderLabel->setObjectName(QStringLiteral("resultFolder"));
    _resultFolderLabel->setAlignment(Qt::AlignCenter);
    _openFolderButton = makePushButton(tr("Map openen"), tr("Map met de briefingen openen"), this);
    theme::styleFlat(_openFolderButton);
    auto* column = static_cast<QVBoxLayout*>(_finishSection->layout());
    column->addStretch(1);
    column->addWidget(_finishLabel);
    column->addWidget(_resultDetailsLabel);
    column->addWidget(_resultFolderLabel);
    column->addWidget(_openFolderButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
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

// Tab goes through each section's widgets in reading order; each button to its handler.
void MyHomePage::_connectButtons() {
    setTabOrder(_chooseButton, _lastRunFolderButton);
    setTabOrder(_lastRunFolderButton, _chooseUnmadeButton);
    setTabOrder(_fileList, _makeButton);
    setTabOrder(_makeButton, _stopButton);
    setTabOrder(_stopButton, _backButton);
    connect(_chooseButton, &QPushButton::clicked, this, &MyHomePage::_on_SelectSpreadsheet);
    connect(_makeButton, &QPushButton::clicked, this, &MyHomePage::_on_makeBriefingFiles);
    connect(_backButton, &QPushButton::clicked, this, &MyHomePage::_on_ChooseOtherFiles);
    connect(_stopButton, &QPushButton::clicked, this, &MyHomePage::requestStop);
    connect(_openFolderButton, &QPushButton::clicked, this, &MyHomePage::_openFolder);
    connect(_lastRunFolderButton, &QPushButton::clicked, this, &MyHomePage::_openFolder);
    connect(_chooseUnmadeButton, &QPushButton::clicked, this, &MyHomePage::_on_ChooseUnmadeFiles);
    connect(_fileList, &ChosenFileList::removeRequested, this, &MyHomePage::_onRemoveFile);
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
    if (_working) return;
    if (_showFinish) {
        _finishTimer->stop();
        _onFinishTimeout();
    }
    _on_SelectSpreadsheet();
}

void MyHomePage::_onEscape() {
    if (_working) requestStop();
    else if (_showChosen) _on_ChooseOtherFiles();
}

void MyHomePage::_setUpFinishTimer() {
    _finishTimer = new QTimer(this);  // a child: it dies with the page and never fires into it
    _finishTimer->setSingleShot(true);
    _finishTimer->setInterval(kFinishIntervalMs);
    connect(_finishTimer, &QTimer::timeout, this, &MyHomePage::_onFinishTimeout);
}

// The worker lives on its own thread for the page's life; signals cross it queued.
void MyHomePage::_startWorker() {
    _workerThread = new QThread(this);
    _workerThread->setObjectName(QStringLiteral("briefing worker"));
    _worker = new BriefingWorker(
        [](const std::vector<std::string>& files, const std::string& outFolder, const briefing::RunObserver& observer) {
            return briefing::SpreadsheetHandler(files.front(), outFolder).run(files, observer);
        });
    _worker->moveToThread(_workerThread);
    connect(_worker, &BriefingWorker::fileStarted, this, &MyHomePage::_onFileStarted);
    connect(_worker, &BriefingWorker::fileProgress, this, &MyHomePage::_onFileProgress);
    connect(_worker, &BriefingWorker::finished, this, &MyHomePage::_onRunFinished);
    connect(_worker, &BriefingWorker::failed, this, &MyHomePage::_onRunFailed);
    _workerThread->start();
}

MyHomePage::~MyHomePage() {
    // The run in hand finishes its file (a briefing file appears whole or not at all); the rest
    // is not started. What it reports back is dropped with the page.
    _worker->requestStop();
    _workerThread->quit();
    _workerThread->wait();
    delete _worker;
}

QString MyHomePage::filterLabel() {
    return QStringLiteral("Spreadsheets (") + supportedExtensions().join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString MyHomePage::fileFilter() {
    QStringList globs;
    const QStringList extensions = supportedExtensions();
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension;
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension.toUpper();
    // The dialog reads the last parenthesised group as the globs, so the label keeps its own.
    return filterLabel() + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool MyHomePage::isSupportedFile(const QString& path) {
    const std::string extension(core::FileExtension::extensionOf(path.toStdString()));
    return supportedExtensions().contains(QString::fromStdString(extension).toLower());
}

void MyHomePage::setGenerator(BriefingGenerator generator) {
    if (_working) return;  // the worker reads it while it runs
    _worker->setGenerator(std::move(generator));
}

void MyHomePage::setFinishInterval(int milliseconds) { _finishTimer->setInterval(milliseconds); }

void MyHomePage::_on_SelectSpreadsheet() {
    if (_working) return;
    QPointer<MyHomePage> self(this);
    // A copy: the page, and with it _chooser, may be gone when the dialog returns.
    const Chooser chooser = _chooser;
    const QString filter = fileFilter();
    const QStringList paths = chooser(this, filter, last_folder::startFolder());
    if (paths.isEmpty()) return;  // cancelled

    printFileList(paths);
    last_folder::remember(paths.front());

    if (!self) return;  // the window went away while the dialog was open
    if (_working || _showFinish) return;  // a drop started a run meanwhile
    _onFilesChosen(paths);
}

void MyHomePage::_onFilesChosen(const QStringList& paths, const QStringList& leftOut) {
    // One file chosen twice would make the same briefing twice: it is listed once.
    _spreadsheet = withoutRepeats(paths);
    _outFolder.clear();
    _fileList->clearMark();
    _dropNoteLabel->setText(run_texts::leftOutNote(leftOut));
    _chooseNoteLabel->clear();
    _showChoose = false;
    _showChosen = true;
    _rebuild();
}

void MyHomePage::_on_ChooseOtherFiles() {
    if (!_showChosen || _working) return;
    _showChosen = false;
    _showChoose = true;
    _rebuild();
}

void MyHomePage::_on_ChooseUnmadeFiles() {
    if (!_showChoose || _working || _unmadeFiles.isEmpty()) return;
    printFileList(_unmadeFiles);
    _onFilesChosen(_unmadeFiles);
    _outFolder = _unmadeOutFolder;
    _rebuild();
}

// Delete on a row: the rest can be made without the file that failed. The last one out leads
// back to choosing.
void MyHomePage::_onRemoveFile(int row) {
    if (!_showChosen || _working || row < 0 || row >= _spreadsheet.size()) return;
    _spreadsheet.removeAt(row);
    if (_spreadsheet.isEmpty()) {
        _showChosen = false;
        _showChoose = true;
    }
    _rebuild();
    if (_showChosen) _fileList->setFocus(Qt::OtherFocusReason);
}

void MyHomePage::_on_makeBriefingFiles() {
    if (!_showChosen || _spreadsheet.isEmpty() || _working) return;
    _startRun();
}

void MyHomePage::_startRun() {
    _working = true;
    _stopRequested = false;
    _worker->clearStop();
    _fileList->clearMark();
    // Files done of all, in steps of a percent of a file; a single file shows only that it is
    // busy until its reader tells how far it is.
    const int count = static_cast<int>(_spreadsheet.size());
    _progressBar->setRange(0, count == 1 ? 0 : count * 100);
    _onFileStarted(0, count, _spreadsheet.front());
    _rebuild();
    // Queued into the worker's thread, the way a signal would cross it.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, files = _spreadsheet, folder = _outFolder] { worker->run(files, folder); },
        Qt::QueuedConnection);
}

void MyHomePage::requestStop() {
    if (!_working) return;
    _stopRequested = true;
    _worker->requestStop();
    _progressLabel->setText(tr("Stoppen na het huidige bestand…"));
    _rebuild();
}

void MyHomePage::_onFileStarted(int index, int count, const QString& file) {
    _fileIndex = index;
    _fileCount = count;
    _fileName = fileName(file);
    _progressBar->setValue(index * 100);
    if (!_stopRequested)
        _progressLabel->setText(tr("Bezig met %1 van %2: %3").arg(index + 1).arg(count).arg(_fileName));
}

void MyHomePage::_onFileProgress(int percent) {
    if (!_working) return;
    if (_progressBar->maximum() == 0) _progressBar->setRange(0, 100);
    _progressBar->setValue(_fileIndex * 100 + percent);
    if (!_stopRequested)
        _progressLabel->setText(tr("Bezig met %1 van %2: %3 (%4 %)")
                                    .arg(_fileIndex + 1)
                                    .arg(_fileCount)
                                    .arg(_fileName)
                                    .arg(percent));
}

void MyHomePage::_onRunFinished(const briefing::RunDetails& details) {
    _working = false;
    _finishMsg = details.stopped ? tr("Gestopt na %1 van %2 bestanden")
                                       .arg(_spreadsheet.size() - static_cast<qsizetype>(details.notDone.size()))
                                       .arg(_spreadsheet.size())
                                 : QString::fromStdString(details.message);
    _resultDetailsLabel->setText(run_texts::resultDetails(details));
    _lastRunFolder = QString::fromStdString(details.folder);
    _unmadeFiles = run_texts::unmadeFiles(details);
    _unmadeOutFolder = _outFolder;
    _resultFolderLabel->setFullText(QDir::toNativeSeparators(_lastRunFolder));
    _lastRunLabel->setFullText(run_texts::lastRunSummary(details));
    _lastRunProblemLabel->setFullText(run_texts::lastRunProblem(details));
    _lastRunFolderButton->setToolTip(QDir::toNativeSeparators(_lastRunFolder));
    _openFolderButton->setToolTip(QDir::toNativeSeparators(_lastRunFolder));
    _showChosen = false;
    _showFinish = true;
    _rebuild();
    _finishTimer->start();
    emit runEnded();
}

void MyHomePage::_onRunFailed(const RunFailure& failure) {
    // The chosen list stays, with the button to try again and the way back.
    _working = false;
    const QString folder = _outFolder.isEmpty() ? QFileInfo(_spreadsheet.front()).path() : _outFolder;
    qCritical().noquote() << "Cannot make the briefing file of" << failure.file << "-" << technicalText(failure);
    const QString lead = leadSentence(failure, folder, QString::fromLocal8Bit(qgetenv("HOME")));
    // The file is marked, so that it can be found and taken out; the rest can then be made.
    const bool inFile = isCauseInFile(failure.cause) && _spreadsheet.contains(failure.file);
    if (inFile) _fileList->markFailed(failure.file, lead);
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
    if (!_showChosen || _working || _spreadsheet.isEmpty()) return;
    QPointer<MyHomePage> self(this);
    const FolderChooser chooser = _folderChooser;
    const QString folder = chooser(this, last_folder::startFolder());
    if (!self || folder.isEmpty() || !_showChosen || _working) return;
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

void MyHomePage::_rebuild() {
    _fileList->setFiles(_spreadsheet);
    _fileList->setRemovable(!_working);
    _fileCountLabel->setText(run_texts::countOfFiles(_spreadsheet.size()));
    _fileCountLabel->setAccessibleName(_fileCountLabel->text());
    _outFolderLabel->setFullText(_outFolder.isEmpty()
                                     ? QString()
                                     : tr("Briefings gaan naar: %1").arg(QDir::toNativeSeparators(_outFolder)));
    _finishLabel->setText(_finishMsg);
    _finishLabel->setAccessibleName(_finishMsg);

    _chooseSection->setVisible(_showChoose);
    _chosenSection->setVisible(_showChosen);
    _finishSection->setVisible(_showFinish);
    _lastRunRow->setVisible(!_lastRunFolder.isEmpty());
    _lastRunProblemLabel->setVisible(!_lastRunProblemLabel->fullText().isEmpty());
    _chooseUnmadeButton->setVisible(!_unmadeFiles.isEmpty());
    _dropNoteLabel->setVisible(!_dropNoteLabel->text().isEmpty());
    _chooseNoteLabel->setVisible(!_chooseNoteLabel->text().isEmpty());
    _outFolderLabel->setVisible(!_outFolder.isEmpty());
    _progressRow->setVisible(_working);
    _chooseButton->setEnabled(_showChoose);
    _makeButton->setEnabled(_showChosen && !_working);
    _backButton->setEnabled(_showChosen && !_working);
    _stopButton->setEnabled(_working && !_stopRequested);
    // Busy, yet still answering: the arrow with the busy sign, not the blocking wait cursor.
    if (_working) setCursor(Qt::BusyCursor);
    else unsetCursor();

    // A hidden or disabled button would keep the focus; hand it to the one that shows.
    if (_showChoose) _chooseButton->setFocus(Qt::OtherFocusReason);
    else if (_working) (_stopButton->isEnabled() ? _stopButton : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
    else if (_showChosen) _makeButton->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

QStringList MyHomePage::_droppedFiles(const QMimeData* mimeData, QStringList* leftOut) {
    QStringList paths;
    if (mimeData == nullptr || !mimeData->hasUrls()) return paths;
    for (const QUrl& url : mimeData->urls()) {
        if (url.isLocalFile() && isSupportedFile(url.toLocalFile())) paths << url.toLocalFile();
        else if (leftOut != nullptr) leftOut->append(url.isLocalFile() ? fileName(url.toLocalFile()) : url.toString());
    }
    return paths;
}

void MyHomePage::_setDropTarget(bool active) {
    if (_dropTarget == active) return;
    _dropTarget = active;
    theme::styleDropTarget(_content, active);
    _dropHintLabel->setText(active ? tr("Laat los om deze spreadsheets te kiezen")
                                   : tr("of sleep spreadsheets naar dit venster"));
}

// An entering drag is answered as a moving one: both ask whether a drop here would be taken.
void MyHomePage::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Files are taken even when none is a spreadsheet, so that the drop can say why it took none;
// only spreadsheets light the page up.
void MyHomePage::dragMoveEvent(QDragMoveEvent* event) {
    const bool files = event->mimeData() != nullptr && event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty();
    if (_acceptsDrops() && files) event->acceptProposedAction();
    else event->ignore();
    _setDropTarget(_acceptsDrops() && !_droppedFiles(event->mimeData()).isEmpty());
}

void MyHomePage::dragLeaveEvent(QDragLeaveEvent* event) {
    _setDropTarget(false);
    QWidget::dragLeaveEvent(event);
}

void MyHomePage::dropEvent(QDropEvent* event) {
    _setDropTarget(false);
    QStringList leftOut;
    const QStringList paths = _droppedFiles(event->mimeData(), &leftOut);
    if (!_acceptsDrops() || (paths.isEmpty() && leftOut.isEmpty())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (paths.isEmpty()) {
        // Nothing to take: the section stays, and says why.
        const QString note = run_texts::leftOutNote(leftOut);
        _chooseNoteLabel->setText(note);
        _dropNoteLabel->setText(note);
        _rebuild();
        return;
    }
    // Same road as the dialog's result; a drop on the chosen list replaces it.
    printFileList(paths);
    _onFilesChosen(paths, leftOut);
}
