#pragma once
// The runs of the make button, one at a time: the worker on its own thread for the page's life,
// how far a run is, how it ended, and how long its result stays on screen before the page goes
// back to choosing.
#include <QObject>
#include <QString>
#include <QStringList>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/briefing_worker.hpp"
#include "pages/run_failure.hpp"

class QThread;
class QTimer;

class BriefingRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kFinishIntervalMs = 4000;

    explicit BriefingRun(QObject* parent);
    // Stops a run after the file in hand and waits for it, so no briefing file is left half done.
    ~BriefingRun() override;

    // Takes effect from the next run.
    void setGenerator(BriefingGenerator generator);
    void setFinishInterval(int milliseconds);

    // True from start until the worker reports the end of the run.
    bool isWorking() const { return _working; }
    bool isStopping() const { return _stopping; }

    // Makes the briefing files of files into outFolder (empty: the first file's folder).
    void start(const QStringList& files, const QString& outFolder);
    // The run ends after the file in hand ("Stoppen").
    void requestStop();
    // The result need not stay longer: resultTimeUp comes at once.
    void endResultTime();

signals:
    // The bar's value of maximum (0: busy without a measure) and the line that goes with it.
    void progressChanged(int value, int maximum, const QString& text);
    // message: the handler's, or how far a stopped run came. The result's time starts.
    void finished(const QString& message, const briefing::RunDetails& details);
    void failed(const RunFailure& failure);
    // The result has been on screen for the finish interval.
    void resultTimeUp();

private:
    void _onFileStarted(int index, int count, const QString& file);
    void _onFileProgress(int percent);
    void _onFinished(const briefing::RunDetails& details);
    void _onFailed(const RunFailure& failure);
    void _tellProgress();

    bool _working = false;
    bool _stopping = false;
    // The chosen files of the run, for the message of a stopped one.
    qsizetype _listSize = 0;
    // The file in hand: its place among the run's count, its name for the progress line; the bar
    // in percents of a file.
    int _fileIndex = 0;
    int _fileCount = 0;
    QString _fileName;
    int _value = 0;
    int _maximum = 0;
    QString _text;

    QThread* _thread;
    BriefingWorker* _worker;
    QTimer* _finishTimer;
};
