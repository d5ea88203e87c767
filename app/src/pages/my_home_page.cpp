#include "pages/my_home_page.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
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

#include "pages/elided_label.hpp"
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

QFrame* makeSection(QWidget* parent, int minimumHeight, const QString& name) {
    auto* section = new QFrame(parent);
    section->setObjectName(name);
    section->setMinimumHeight(minimumHeight);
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

QString fileNames(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) names << fileName(QString::fromStdString(path));
    return names.join(QStringLiteral(", "));
}

// The list's text form, "[File: '/a.csv', File: '/b.csv']", as one console line.
void printFileList(const QStringList& paths) {
    QStringList references;
    for (const QString& path : paths) references << fileReference(path);
    std::cout << (QLatin1Char('[') + references.join(QStringLiteral(", ")) + QLatin1Char(']')).toStdString()
              << std::endl;
}

QString countOfFiles(qsizetype count) {
    return count == 1 ? MyHomePage::tr("1 bestand") : MyHomePage::tr("%1 bestanden").arg(count);
}

QString countOfBriefings(std::size_t count) {
    if (count == 0) return MyHomePage::tr("geen briefing geschreven");
    return count == 1 ? MyHomePage::tr("1 briefing geschreven")
                      : MyHomePage::tr("%1 briefingen geschreven").arg(count);
}

// The result's details, under the fixed result text.
QString resultDetails(const briefing::RunDetails& details) {
    QStringList lines;
    if (!details.columnRuleFile.empty()) {
        lines << MyHomePage::tr("%1 heeft %2 kolommen in plaats van %3.")
                     .arg(fileName(QString::fromStdString(details.columnRuleFile)))
                     .arg(details.columnCount)
                     .arg(briefing::kBriefingColumnCount);
        if (!details.notWritten.empty())
            lines << MyHomePage::tr("Daarna niet gemaakt: %1.").arg(fileNames(details.notWritten));
    }
    if (details.stopped) lines << MyHomePage::tr("Niet gemaakt: %1.").arg(fileNames(details.notDone));
    const QString written = countOfBriefings(details.written.size());
    lines << written.left(1).toUpper() + written.mid(1) +
                 (details.written.empty() ? QStringLiteral(".") : MyHomePage::tr(", in de map:"));
    return lines.join(QLatin1Char('\n'));
}

// The last run in one line, kept in the choose section after the result has gone. The folder
// goes by its name; its button has the whole path.
QString lastRunSummary(const briefing::RunDetails& details) {
    const std::size_t count = details.written.size();
    const QString briefings = count == 0   ? MyHomePage::tr("geen briefing")
                              : count == 1 ? MyHomePage::tr("1 briefing")
                                           : MyHomePage::tr("%1 briefingen").arg(count);
    QString what = briefings + MyHomePage::tr(" in map ") + QFileInfo(QString::fromStdString(details.folder)).fileName();
    if (!details.columnRuleFile.empty())
        what += MyHomePage::tr("; %1 had %2 kolommen")
                    .arg(fileName(QString::fromStdString(details.columnRuleFile)))
                    .arg(details.columnCount);
    return (details.stopped ? MyHomePage::tr("Vorige keer (gestopt): ") : MyHomePage::tr("Vorige keer: ")) + what;
}

void showWarning(QWidget* parent, const QString& title, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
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
    _chooser = [](QWidget* dialogParent, const QString& filter) {
        // The platform's dialog; no initial folder, default confirm text. The globs stay out of
        // the file-type box, which shows the label in full.
        return QFileDialog::getOpenFileNames(dialogParent, tr("Kies de briefingen"), QString(), filter, nullptr,
                                             QFileDialog::HideNameFilterDetails);
    };
    _warner = showWarning;
    _folderOpener = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
}

// Choose: the fixed title and button, how else files come in, and the last run.
void MyHomePage::_buildChooseSection() {
    _chooseSection = makeSection(this, kChooseHeight, QStringLiteral("chooseSection"));
    _chooseButton = makePushButton(tr("&Kies"), tr("Kies"), this);
    theme::styleRaised(_chooseButton);
    _dropHintLabel = makeLabel(tr("of sleep spreadsheets naar dit venster"), this);
    theme::styleMuted(_dropHintLabel);
    _lastRunRow = new QWidget(this);
    auto* lastRunLine = new QHBoxLayout(_lastRunRow);
    lastRunLine->setContentsMargins(0, 0, 0, 0);
    _lastRunLabel = new ElidedLabel(Qt::ElideMiddle, _lastRunRow);
    _lastRunLabel->setObjectName(QStringLiteral("lastRun"));
    _lastRunFolderButton = makePushButton(tr("Map openen"), tr("Map van de vorige keer openen"), _lastRunRow);
    theme::styleFlat(_lastRunFolderButton);
    lastRunLine->addStretch(1);
    lastRunLine->addWidget(_lastRunLabel);
    lastRunLine->addWidget(_lastRunFolderButton);
    lastRunLine->addStretch(1);
    auto* column = static_cast<QVBoxLayout*>(_chooseSection->layout());
    column->addStretch(1);
    column->addWidget(makeLabel(tr("Kies de briefingen"), this), 0, Qt::AlignHCenter);
    column->addWidget(_chooseButton, 0, Qt::AlignHCenter);
    column->addWidget(_dropHintLabel, 0, Qt::AlignHCenter);
    column->addWidget(_lastRunRow);
    column->addStretch(1);
}

// Chosen: the list takes the free height; then the make button, the progress of a run, and
// the way back.
void MyHomePage::_buildChosenSection() {
    _chosenSection = makeSection(this, kChosenHeight, QStringLiteral("chosenSection"));
    _chosenSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    _fileList = new QListWidget(this);
    _fileList->setObjectName(QStringLiteral("chosenFiles"));
    _fileList->setAccessibleName(tr("gekozen briefingen"));
    _fileList->setTextElideMode(Qt::ElideMiddle);
    _fileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _fileList->setUniformItemSizes(true);
    _fileList->setSelectionMode(QAbstractItemView::NoSelection);
    _fileList->setFocusPolicy(Qt::NoFocus);
    _fileList->setMinimumHeight(48);
    _fileList->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    _fileCountLabel = makeLabel(QString(), this);
    _fileCountLabel->setObjectName(QStringLiteral("fileCount"));
    theme::styleMuted(_fileCountLabel);
    _dropNoteLabel = makeWrappingLabel(this);
    _dropNoteLabel->setObjectName(QStringLiteral("dropNote"));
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
    auto* content = new QWidget(this);
    content->setMaximumWidth(kContentMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(_chooseSection);
    column->addWidget(_chosenSection, 100);
    column->addWidget(_finishSection);
    column->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
}

// Tab goes through each section's buttons in reading order; each button to its handler.
void MyHomePage::_connectButtons() {
    setTabOrder(_chooseButton, _lastRunFolderButton);
    setTabOrder(_makeButton, _stopButton);
    setTabOrder(_stopButton, _backButton);
    connect(_chooseButton, &QPushButton::clicked, this, &MyHomePage::_on_SelectSpreadsheet);
    connect(_makeButton, &QPushButton::clicked, this, &MyHomePage::_on_makeBriefingFiles);
    connect(_backButton, &QPushButton::clicked, this, &MyHomePage::_on_ChooseOtherFiles);
    connect(_stopButton, &QPushButton::clicked, this, &MyHomePage::requestStop);
    connect(_openFolderButton, &QPushButton::clicked, this, &MyHomePage::_openFolder);
    connect(_lastRunFolderButton, &QPushButton::clicked, this, &MyHomePage::_openFolder);
}

// Mnemonics are hidden on macOS, so choosing also has the platform's Open keys; from the
// chosen list they replace it once the dialog is confirmed.
void MyHomePage::_addShortcuts() {
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        if ((_showChoose || _showChosen) && !_working) _on_SelectSpreadsheet();
    });
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (_showChosen && !_working) _on_ChooseOtherFiles();
    });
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
    _worker = new BriefingWorker([](const std::vector<std::string>& files, const briefing::RunObserver& observer) {
        return briefing::SpreadsheetHandler(files.front()).run(files, observer);
    });
    _worker->moveToThread(_workerThread);
    connect(_worker, &BriefingWorker::fileStarted, this, &MyHomePage::_onFileStarted);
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
    const QStringList paths = chooser(this, filter);
    if (paths.isEmpty()) return;  // cancelled

    printFileList(paths);

    if (!self) return;  // the window went away while the dialog was open
    if (_working || _showFinish) return;  // a drop started a run meanwhile
    _onFilesChosen(paths);
}

void MyHomePage::_onFilesChosen(const QStringList& paths, const QStringList& leftOut) {
    _spreadsheet = paths;
    _dropNoteLabel->setText(leftOut.isEmpty()
                                ? QString()
                                : tr("Niet meegenomen, want geen spreadsheet: %1").arg(leftOut.join(QStringLiteral(", "))));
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

void MyHomePage::_on_makeBriefingFiles() {
    if (!_showChosen || _spreadsheet.isEmpty() || _working) return;
    _working = true;
    _stopRequested = false;
    _worker->clearStop();
    // Files done of all; a single file has no steps to show, so the bar just shows it is busy.
    const int count = static_cast<int>(_spreadsheet.size());
    _progressBar->setRange(0, count == 1 ? 0 : count);
    _onFileStarted(0, count, _spreadsheet.front());
    _rebuild();
    // Queued into the worker's thread, the way a signal would cross it.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, files = _spreadsheet] { worker->run(files); }, Qt::QueuedConnection);
}

void MyHomePage::requestStop() {
    if (!_working) return;
    _stopRequested = true;
    _worker->requestStop();
    _progressLabel->setText(tr("Stoppen na het huidige bestand…"));
    _rebuild();
}

void MyHomePage::_onFileStarted(int index, int count, const QString& file) {
    _progressBar->setValue(index);
    if (!_stopRequested)
        _progressLabel->setText(tr("Bezig met %1 van %2: %3").arg(index + 1).arg(count).arg(fileName(file)));
}

void MyHomePage::_onRunFinished(const briefing::RunDetails& details) {
    _working = false;
    _finishMsg = details.stopped ? tr("Gestopt na %1 van %2 bestanden")
                                       .arg(_spreadsheet.size() - static_cast<qsizetype>(details.notDone.size()))
                                       .arg(_spreadsheet.size())
                                 : QString::fromStdString(details.message);
    _resultDetailsLabel->setText(resultDetails(details));
    _lastRunFolder = QString::fromStdString(details.folder);
    _resultFolderLabel->setFullText(QDir::toNativeSeparators(_lastRunFolder));
    _lastRunLabel->setFullText(lastRunSummary(details));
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
    _rebuild();

    const QString folder = QFileInfo(_spreadsheet.front()).path();
    qCritical().noquote() << "Cannot make the briefing file of" << failure.file << "-" << technicalText(failure);
    const QString lead = leadSentence(failure, folder, QString::fromLocal8Bit(qgetenv("HOME")));
    QPointer<MyHomePage> self(this);
    const Warner warner = _warner;
    warner(this, tr("Plimo - briefing generator"), lead, technicalText(failure));
    // Told after the warning, so that a window waiting to close shows it first.
    if (self) emit runEnded();
}

void MyHomePage::_onFinishTimeout() {
    _showFinish = false;
    _showChoose = true;
    _rebuild();
}

void MyHomePage::_openFolder() {
    if (!_lastRunFolder.isEmpty()) _folderOpener(_lastRunFolder);
}

void MyHomePage::_rebuild() {
    _fileList->clear();
    for (const QString& path : _spreadsheet) {
        auto* item = new QListWidgetItem(fileReference(path), _fileList);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    _fileCountLabel->setText(countOfFiles(_spreadsheet.size()));
    _fileCountLabel->setAccessibleName(_fileCountLabel->text());
    _finishLabel->setText(_finishMsg);
    _finishLabel->setAccessibleName(_finishMsg);

    _chooseSection->setVisible(_showChoose);
    _chosenSection->setVisible(_showChosen);
    _finishSection->setVisible(_showFinish);
    _lastRunRow->setVisible(!_lastRunFolder.isEmpty());
    _dropNoteLabel->setVisible(!_dropNoteLabel->text().isEmpty());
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

// An entering drag is answered as a moving one: both ask whether a drop here would be taken.
void MyHomePage::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void MyHomePage::dragMoveEvent(QDragMoveEvent* event) {
    if (_acceptsDrops() && !_droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void MyHomePage::dropEvent(QDropEvent* event) {
    QStringList leftOut;
    const QStringList paths = _droppedFiles(event->mimeData(), &leftOut);
    if (!_acceptsDrops() || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Same road as the dialog's result; a drop on the chosen list replaces it.
    printFileList(paths);
    _onFilesChosen(paths, leftOut);
}
