#pragma once
// The single screen: choose spreadsheet files, make their briefing files, read the result.
// Exactly one of three sections shows at a time; the state fields decide which, and the screen
// is rebuilt from them after every change. The work runs on a worker thread; the page hears of
// each file and of the end through queued signals.
#include <QStringList>
#include <QWidget>

#include <functional>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/briefing_worker.hpp"
#include "pages/dialogs.hpp"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class ChosenFileList;
class ElidedLabel;

class MyHomePage : public QWidget {
    Q_OBJECT
public:
    // Shows the open-files dialog for the filter, starting in folder, and returns the chosen
    // paths in order, or an empty list on cancel. Tests put a function of their own here.
    using Chooser = std::function<QStringList(QWidget* parent, const QString& filter, const QString& folder)>;
    // Shows an error to the user: a lead sentence, and the technical text behind a details
    // button; answers whether the user asked for another folder. Tests record it instead of
    // opening a modal box.
    using Warner = std::function<WarningAnswer(QWidget* parent, const WarningMessage& message)>;
    // Opens a folder in the platform's file manager; false when there is none to open it.
    using FolderOpener = std::function<bool(const QString& folder)>;
    // Shows a folder dialog starting in folder; the chosen folder, or empty on cancel.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    static constexpr int kFinishIntervalMs = 4000;

    explicit MyHomePage(QWidget* parent = nullptr);
    // Stops a run after the file in hand and waits for it, so no briefing file is left half done.
    ~MyHomePage() override;

    // "Spreadsheets (xlsx, xlsm, ods, csv, tsv)" from the library's supported extensions.
    static QString filterLabel();
    // The label followed by the globs, upper-case ones too: some platform dialogs match case.
    static QString fileFilter();
    // True for a path whose extension the library takes, compared without regard to case.
    static bool isSupportedFile(const QString& path);

    void setChooser(Chooser chooser) { _chooser = std::move(chooser); }
    void setWarner(Warner warner) { _warner = std::move(warner); }
    void setFolderOpener(FolderOpener opener) { _folderOpener = std::move(opener); }
    void setFolderChooser(FolderChooser chooser) { _folderChooser = std::move(chooser); }
    // Takes effect from the next run.
    void setGenerator(BriefingGenerator generator);
    void setFinishInterval(int milliseconds);

    // True from the make button until the worker reports the end of the run.
    bool isWorking() const { return _working; }
    // Asks the running work to end after the file in hand ("Stoppen").
    void requestStop();

    // State, read by tests and by nothing else outside.
    const QStringList& spreadsheet() const { return _spreadsheet; }
    bool showChoose() const { return _showChoose; }
    bool showChosen() const { return _showChosen; }
    bool showFinish() const { return _showFinish; }
    const QString& finishMsg() const { return _finishMsg; }
    // Another folder for the briefing files of the chosen list; empty for the first file's folder.
    const QString& outFolder() const { return _outFolder; }
    // The chosen files the last run did not make, offered to be chosen again.
    const QStringList& unmadeFiles() const { return _unmadeFiles; }

    QFrame* chooseSection() const { return _chooseSection; }
    QFrame* chosenSection() const { return _chosenSection; }
    QFrame* finishSection() const { return _finishSection; }
    QPushButton* chooseButton() const { return _chooseButton; }
    QPushButton* makeButton() const { return _makeButton; }
    QPushButton* backButton() const { return _backButton; }
    QPushButton* stopButton() const { return _stopButton; }
    QPushButton* openFolderButton() const { return _openFolderButton; }
    QPushButton* lastRunFolderButton() const { return _lastRunFolderButton; }
    QPushButton* chooseUnmadeButton() const { return _chooseUnmadeButton; }
    ChosenFileList* fileList() const { return _fileList; }
    QLabel* fileCountLabel() const { return _fileCountLabel; }
    QLabel* dropNoteLabel() const { return _dropNoteLabel; }
    // The note of a drop that left every file out, in the choose section.
    QLabel* chooseNoteLabel() const { return _chooseNoteLabel; }
    ElidedLabel* outFolderLabel() const { return _outFolderLabel; }
    QLabel* dropHintLabel() const { return _dropHintLabel; }
    QLabel* progressLabel() const { return _progressLabel; }
    QProgressBar* progressBar() const { return _progressBar; }
    QLabel* finishLabel() const { return _finishLabel; }
    QLabel* resultDetailsLabel() const { return _resultDetailsLabel; }
    ElidedLabel* resultFolderLabel() const { return _resultFolderLabel; }
    ElidedLabel* lastRunLabel() const { return _lastRunLabel; }
    ElidedLabel* lastRunProblemLabel() const { return _lastRunProblemLabel; }
    // Framed while spreadsheets are dragged over the page.
    QWidget* content() const { return _content; }
    bool isDropTarget() const { return _dropTarget; }
    QTimer* finishTimer() const { return _finishTimer; }

public slots:
    // "Kies" (and Ctrl+O): asks the chooser for files and, unless cancelled, shows them.
    void _on_SelectSpreadsheet();
    // "maak de upload files": starts writing the briefing files of the chosen list.
    void _on_makeBriefingFiles();
    // "Andere bestanden kiezen" and Escape: back to the choose section.
    void _on_ChooseOtherFiles();
    // "Niet gemaakte bestanden opnieuw kiezen": the files the last run did not make, as the list.
    void _on_ChooseUnmadeFiles();

signals:
    // The worker reported the end of a run (written, column rule, stopped or failed).
    void runEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The constructor's steps, in order.
    void _useDefaultServices();
    void _buildChooseSection();
    void _buildChosenSection();
    void _buildFinishSection();
    void _layOutSections();
    void _connectButtons();
    void _addShortcuts();
    void _setUpFinishTimer();
    void _startWorker();

    void _onFilesChosen(const QStringList& paths, const QStringList& leftOut = {});
    void _onRemoveFile(int row);
    void _onOpenKeys();
    void _onEscape();
    void _startRun();
    void _askForOtherFolder();
    void _setDropTarget(bool active);
    void _onFileStarted(int index, int count, const QString& file);
    void _onFileProgress(int percent);
    void _onRunFinished(const briefing::RunDetails& details);
    void _onRunFailed(const RunFailure& failure);
    void _onFinishTimeout();
    void _openFolder();
    void _rebuild();
    bool _acceptsDrops() const { return (_showChoose || _showChosen) && !_working; }
    static QStringList _droppedFiles(const QMimeData* mimeData, QStringList* leftOut = nullptr);

    QStringList _spreadsheet;
    bool _showChoose = true;
    bool _showChosen = false;
    bool _showFinish = false;
    QString _finishMsg;
    bool _working = false;
    bool _stopRequested = false;
    // The folder of the last run; empty before the first.
    QString _lastRunFolder;
    QString _outFolder;
    QStringList _unmadeFiles;
    // Where the last run wrote, when the user had picked another folder: its unmade files go there too.
    QString _unmadeOutFolder;
    bool _dropTarget = false;
    // The file in hand during a run: its place, the run's count, its name for the progress line.
    int _fileIndex = 0;
    int _fileCount = 0;
    QString _fileName;

    Chooser _chooser;
    Warner _warner;
    FolderOpener _folderOpener;
    FolderChooser _folderChooser;

    QFrame* _chooseSection;
    QFrame* _chosenSection;
    QFrame* _finishSection;
    QPushButton* _chooseButton;
    QPushButton* _makeButton;
    QPushButton* _backButton;
    QPushButton* _stopButton;
    QPushButton* _openFolderButton;
    QPushButton* _lastRunFolderButton;
    QPushButton* _chooseUnmadeButton;
    ChosenFileList* _fileList;
    QLabel* _fileCountLabel;
    QLabel* _dropNoteLabel;
    QLabel* _chooseNoteLabel;
    ElidedLabel* _outFolderLabel;
    QLabel* _dropHintLabel;
    QLabel* _progressLabel;
    QProgressBar* _progressBar;
    QWidget* _progressRow;
    QLabel* _finishLabel;
    QLabel* _resultDetailsLabel;
    ElidedLabel* _resultFolderLabel;
    QWidget* _lastRunRow;
    ElidedLabel* _lastRunLabel;
    ElidedLabel* _lastRunProblemLabel;
    QWidget* _content;
    QTimer* _finishTimer;

    QThread* _workerThread;
    BriefingWorker* _worker;
};
