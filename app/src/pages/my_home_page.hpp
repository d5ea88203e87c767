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

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QListWidget;
class QMimeData;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class ElidedLabel;

class MyHomePage : public QWidget {
    Q_OBJECT
public:
    // Shows the open-files dialog for the filter and returns the chosen paths in order, or an
    // empty list on cancel. Tests put a function of their own here.
    using Chooser = std::function<QStringList(QWidget* parent, const QString& filter)>;
    // Shows an error to the user: a lead sentence, and the technical text behind a details
    // button. Tests record it instead of opening a modal box.
    using Warner =
        std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& details)>;
    // Opens a folder in the platform's file manager.
    using FolderOpener = std::function<void(const QString& folder)>;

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

    QFrame* chooseSection() const { return _chooseSection; }
    QFrame* chosenSection() const { return _chosenSection; }
    QFrame* finishSection() const { return _finishSection; }
    QPushButton* chooseButton() const { return _chooseButton; }
    QPushButton* makeButton() const { return _makeButton; }
    QPushButton* backButton() const { return _backButton; }
    QPushButton* stopButton() const { return _stopButton; }
    QPushButton* openFolderButton() const { return _openFolderButton; }
    QPushButton* lastRunFolderButton() const { return _lastRunFolderButton; }
    QListWidget* fileList() const { return _fileList; }
    QLabel* fileCountLabel() const { return _fileCountLabel; }
    QLabel* dropNoteLabel() const { return _dropNoteLabel; }
    QLabel* dropHintLabel() const { return _dropHintLabel; }
    QLabel* progressLabel() const { return _progressLabel; }
    QProgressBar* progressBar() const { return _progressBar; }
    QLabel* finishLabel() const { return _finishLabel; }
    QLabel* resultDetailsLabel() const { return _resultDetailsLabel; }
    ElidedLabel* resultFolderLabel() const { return _resultFolderLabel; }
    ElidedLabel* lastRunLabel() const { return _lastRunLabel; }
    QTimer* finishTimer() const { return _finishTimer; }

public slots:
    // "Kies" (and Ctrl+O): asks the chooser for files and, unless cancelled, shows them.
    void _on_SelectSpreadsheet();
    // "maak de upload files": starts writing the briefing files of the chosen list.
    void _on_makeBriefingFiles();
    // "Andere bestanden kiezen" and Escape: back to the choose section.
    void _on_ChooseOtherFiles();

signals:
    // The worker reported the end of a run (written, column rule, stopped or failed).
    void runEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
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
    void _onFileStarted(int index, int count, const QString& file);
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

    Chooser _chooser;
    Warner _warner;
    FolderOpener _folderOpener;

    QFrame* _chooseSection;
    QFrame* _chosenSection;
    QFrame* _finishSection;
    QPushButton* _chooseButton;
    QPushButton* _makeButton;
    QPushButton* _backButton;
    QPushButton* _stopButton;
    QPushButton* _openFolderButton;
    QPushButton* _lastRunFolderButton;
    QListWidget* _fileList;
    QLabel* _fileCountLabel;
    QLabel* _dropNoteLabel;
    QLabel* _dropHintLabel;
    QLabel* _progressLabel;
    QProgressBar* _progressBar;
    QWidget* _progressRow;
    QLabel* _finishLabel;
    QLabel* _resultDetailsLabel;
    ElidedLabel* _resultFolderLabel;
    QWidget* _lastRunRow;
    ElidedLabel* _lastRunLabel;
    QTimer* _finishTimer;

    QThread* _workerThread;
    BriefingWorker* _worker;
};
