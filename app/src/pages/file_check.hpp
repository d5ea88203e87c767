#pragma once
// Reads the chosen files in the background, one after another, as soon as they are chosen, so
// that the list can say before making what each file holds or why it will fail. The page says
// which files matter; a file no longer wanted is given up at the reader's next progress report.
// Results are kept per file while it is unchanged on disk, so a list shown again is not read
// again; the briefing itself is always written from a fresh read.
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/run_failure.hpp"

class QFileSystemWatcher;
class QThread;

// What reading a file found: its first sheet's columns and data rows (the header not counted),
// or the failure.
struct CheckResult {
    bool read = false;
    qint64 columns = 0;
    qint64 rows = 0;
    // Which cells break the column rule, when the columns are not 14.
    briefing::ColumnRuleDetail columnRule;
    RunFailure failure;  // when not read
};

Q_DECLARE_METATYPE(CheckResult)

// Lives on the check's thread; reads one file per call.
class FileCheckWorker : public QObject {
    Q_OBJECT
public:
    // Reads the file unless `cancelled` is set first, or until it is; then emits checked or given up.
    void check(const QString& path, std::shared_ptr<std::atomic<bool>> cancelled);

signals:
    void progress(const QString& path, int percent);
    void checked(const QString& path, const CheckResult& result);
    void givenUp(const QString& path);
};

class FileCheck : public QObject {
    Q_OBJECT
public:
    explicit FileCheck(QObject* parent);
    // Gives up the file in hand and waits for the thread.
    ~FileCheck() override;

    // The files that matter now, checked in this order; others are dropped from the queue and
    // the one in hand is given up when it is not among them.
    void setFiles(const QStringList& paths);
    // While paused no file is read (a run has the machine); the one in hand is given up and read
    // again once resumed.
    void setPaused(bool paused);

    // The result for the file, while the file is unchanged since it was read.
    std::optional<CheckResult> result(const QString& path) const;
    // The file being read now; empty when none.
    const QString& current() const { return _current; }
    // How far the file in hand is read, in percent; -1 before its reader has told.
    int currentPercent() const { return _percent; }

signals:
    // The file in hand was started or read further.
    void progress(const QString& path, int percent);
    void checked(const QString& path, const CheckResult& result);
    // A wanted file was changed, renamed or removed since it was read: its result is gone and it
    // is read again.
    void changedOnDisk(const QString& path);

private:
    struct Done {
        CheckResult result;
        bool finished = false;  // false while it is being read
        qint64 size = -1;
        QDateTime modified;
    };

    void _next();
    void _giveUpCurrent();
    bool _isFresh(const QString& path) const;
    void _onProgress(const QString& path, int percent);
    void _onChecked(const QString& path, const CheckResult& result);
    void _onGivenUp(const QString& path);
    void _onFileChanged(const QString& path);
    void _watchWanted();

    QStringList _wanted;
    QString _current;
    int _percent = -1;
    std::shared_ptr<std::atomic<bool>> _cancelCurrent;
    bool _paused = false;
    QHash<QString, Done> _done;

    QFileSystemWatcher* _watcher;
    QThread* _thread;
    FileCheckWorker* _worker;
};
