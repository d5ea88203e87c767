#include "pages/briefing_run.hpp"

#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <string>
#include <vector>

BriefingRun::BriefingRun(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("briefingRun"));
    _thread = new QThread(this);
    _thread->setObjectName(QStringLiteral("briefing worker"));
    _worker = new BriefingWorker(
        [](const std::vector<std::string>& files, const std::string& outFolder, const briefing::RunObserver& observer) {
            return briefing::SpreadsheetHandler(files.front(), outFolder).run(files, observer);
        });
    _worker->moveToThread(_thread);
    // Signals cross the threads queued.
    connect(_worker, &BriefingWorker::fileStarted, this, &BriefingRun::_onFileStarted);
    connect(_worker, &BriefingWorker::fileProgress, this, &BriefingRun::_onFileProgress);
    connect(_worker, &BriefingWorker::finished, this, &BriefingRun::_onFinished);
    connect(_worker, &BriefingWorker::failed, this, &BriefingRun::_onFailed);
    _thread->start();

    _finishTimer = new QTimer(this);  // a child: it dies with the run and never fires into a page that is gone
    _finishTimer->setObjectName(QStringLiteral("finishTimer"));
    _finishTimer->setSingleShot(true);
    _finishTimer->setInterval(kFinishIntervalMs);
    connect(_finishTimer, &QTimer::timeout, this, &BriefingRun::resultTimeUp);
}

BriefingRun::~BriefingRun() {
    // The run in hand finishes its file (a briefing file appears whole or not at all); the rest
    // is not started. What it reports back is dropped with the run.
    _worker->requestStop();
    _thread->quit();
    _thread->wait();
    delete _worker;
}

void BriefingRun::setGenerator(BriefingGenerator generator) {
    if (_working) return;  // the worker reads it while it runs
    _worker->setGenerator(std::move(generator));
}

void BriefingRun::setFinishInterval(int milliseconds) { _finishTimer->setInterval(milliseconds); }

void BriefingRun::start(const QStringList& files, const QString& outFolder) {
    if (_working || files.isEmpty()) return;
    _working = true;
    _stopping = false;
    _worker->clearStop();
    // Files done of all, in steps of a percent of a file; a single file shows only that it is
    // busy until its reader tells how far it is.
    _listSize = files.size();
    const int count = static_cast<int>(_listSize);
    _maximum = count == 1 ? 0 : count * 100;
    _onFileStarted(0, count, files.front());
    // Queued into the worker's thread, the way a signal would cross it.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, files, outFolder] { worker->run(files, outFolder); }, Qt::QueuedConnection);
}

void BriefingRun::requestStop() {
    if (!_working) return;
    _stopping = true;
    _worker->requestStop();
    _text = tr("Stoppen na het huidige bestand…");
    _tellProgress();
}

void BriefingRun::endResultTime() {
    _finishTimer->stop();
    emit resultTimeUp();
}

void BriefingRun::_onFileStarted(int index, int count, const QString& file) {
    _fileIndex = index;
    _fileCount = count;
    _fileName = QFileInfo(file).fileName();
    _value = index * 100;
    if (!_stopping) _text = tr("Bezig met %1 van %2: %3").arg(index + 1).arg(count).arg(_fileName);
    _tellProgress();
}

void BriefingRun::_onFileProgress(int percent) {
    if (!_working) return;
    if (_maximum == 0) _maximum = 100;
    _value = _fileIndex * 100 + percent;
    if (!_stopping)
        _text = tr("Bezig met %1 van %2: %3 (%4 %)").arg(_fileIndex + 1).arg(_fileCount).arg(_fileName).arg(percent);
    _tellProgress();
}

void BriefingRun::_onFinished(const briefing::RunDetails& details) {
    _working = false;
    const QString message =
        details.stopped ? tr("Gestopt na %1 van %2 bestanden")
                              .arg(_listSize - static_cast<qsizetype>(details.notDone.size()))
                              .arg(_listSize)
                        : QString::fromStdString(details.message);
    _finishTimer->start();
    emit finished(message, details);
}

void BriefingRun::_onFailed(const RunFailure& failure) {
    _working = false;
    emit failed(failure);
}

void BriefingRun::_tellProgress() { emit progressChanged(_value, _maximum, _text); }
