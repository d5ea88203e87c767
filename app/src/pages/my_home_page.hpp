#pragma once
// The single screen: choose spreadsheet files, make their briefing files, read the result.
// Exactly one of three sections shows at a time; the state fields decide which, and the
// sections are brought in line with them after every change. The page holds the state and
// wires the sections, the drop of files and the run together; each of those does its own work.
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/briefing_worker.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/dialogs.hpp"

class BriefingRun;
class FileCheck;
struct CheckResult;
class ChooseSection;
class ChosenSection;
class FinishSection;
class SpreadsheetDrop;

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

    explicit MyHomePage(QWidget* parent = nullptr);

    void setChooser(Chooser chooser) { _chooser = std::move(chooser); }
    void setWarner(Warner warner) { _warner = std::move(warner); }
    void setFolderOpener(FolderOpener opener) { _folderOpener = std::move(opener); }
    void setFolderChooser(FolderChooser chooser) { _folderChooser = std::move(chooser); }
    // Takes effect from the next run.
    void setGenerator(BriefingGenerator generator);
    // How long the result stays; 4 seconds unless changed.
    void setFinishInterval(int milliseconds);

    // True from the make button until the worker reports the end of the run.
    bool isWorking() const;
    // Asks the running work to end after the file in hand ("Stoppen").
    void requestStop();

    // Files opened from outside that wait for the end of a run or of its result.
    bool hasWaitingFiles() const { return !_pendingFiles.isEmpty(); }
    // Shows them now, ending the result's time; they keep waiting while a run goes on.
    void showWaitingFiles();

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

public slots:
    // Files handed over by the file manager (the command line, a second start, the platform's
    // open event), once any run and its result are over: added to the chosen list on screen,
    // else taken as a drop is.
    void openFiles(const QStringList& files);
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
    // Back in the window, the user may have changed files in between: they are looked at again.
    void changeEvent(QEvent* event) override;

private:
    // The constructor's steps, in order.
    void _useDefaultServices();
    void _layOutSections();
    void _connectSections();
    void _addShortcuts();

    void _onFilesChosen(const QStringList& paths, const QStringList& leftOut = {});
    void _onFilesDropped(const QStringList& paths, const QStringList& leftOut);
    // The spreadsheets become the list, what was left out is named; none at all only tells why.
    void _takeFiles(const QStringList& paths, const QStringList& leftOut);
    void _takePendingFiles();
    void _checkChosenFiles();
    void _onFileChecked(const QString& path, const CheckResult& result);
    // Finds what fails a run whatever the files hold: two files writing one briefing, and
    // briefings that cannot be written into their folder.
    void _findListProblems();
    // What the row of the file says: a clash first (nothing is written then), a file that
    // cannot be read next, then a briefing that cannot be written, then what the check read.
    FileStatus _statusOf(const QString& path) const;
    void _showCount();
    // Where the briefings of the chosen list go: the other folder, else the first file's.
    QString _briefingFolder() const;
    void _onRemoveFile(int row);
    void _onRemoveFiles(const QStringList& paths);
    void _afterRemoval();
    // Opens the preview of the row's briefing, beside the window.
    void _onPreview(int row);
    void _onOpenKeys();
    void _onEscape();
    void _startRun();
    void _askForOtherFolder();
    void _onRunFinished(const QString& message, const briefing::RunDetails& details);
    void _onRunFailed(const RunFailure& failure);
    void _onFinishTimeout();
    void _openFolder();
    void _rebuild();
    bool _takesFiles() const;

    QStringList _spreadsheet;
    bool _showChoose = true;
    bool _showChosen = false;
    bool _showFinish = false;
    QString _finishMsg;
    // The folder of the last run; empty before the first.
    QString _lastRunFolder;
    QString _outFolder;
    QStringList _unmadeFiles;
    // Why the first of the unmade files was not made (the column rule); its mark when chosen again.
    QString _unmadeMark;
    // Files opened from outside while a run or its result was on screen.
    QStringList _pendingFiles;
    // What _findListProblems found, by file: clashes, and briefings that cannot be written.
    QHash<QString, FileStatus> _clashes;
    QHash<QString, FileStatus> _unwritable;
    // Where the last run wrote, when the user had picked another folder: its unmade files go there too.
    QString _unmadeOutFolder;

    Chooser _chooser;
    Warner _warner;
    FolderOpener _folderOpener;
    FolderChooser _folderChooser;

    QWidget* _content;
    ChooseSection* _chooseSection;
    ChosenSection* _chosenSection;
    FinishSection* _finishSection;
    SpreadsheetDrop* _drop;
    BriefingRun* _run;
    FileCheck* _check;
};
