/*
 * Turns one generator call into Qt signals: run converts the paths, passes hooks that report
 * progress, and ends in finished or failed. The hooks hold run's locals by reference, so the
 * generator must not keep them after it returns. The last file started is remembered for naming in
 * a failure.
 */
#include "pages/briefing_worker.hpp"

#include <algorithm>


BriefingWorker::BriefingWorker(BriefingGenerator generator) : _generator(std::move(generator)) {
    // Queued signals copy their arguments, which requires types known to Qt's meta-type system.
    qRegisterMetaType<briefing::RunDetails>();
    qRegisterMetaType<RunFailure>();
}

void BriefingWorker::run(const QStringList& files, const QString& outFolder) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) paths.push_back(file.toStdString());

    // Errors end here, on this thread: nothing may escape into Qt's event loop.
    QString current = files.isEmpty() ? QString() : files.front();
    // No real percent is -1, so a file's first report is emitted even at 0.
    int percent = -1;
    briefing::RunObserver observer;
    observer.onFile = [this, &current, &percent](std::size_t index, std::size_t count, const std::string& file) {
        current = QString::fromStdString(file);
        percent = -1;
        emit fileStarted(static_cast<int>(index), static_cast<int>(count), current);
    };
    // A reader may report often; the page hears of each percent once.
    observer.onProgress = [this, &percent](std::uint64_t done, std::uint64_t total) {
        if (total == 0) return;
        // Capped before dividing, so done beyond total stays at 100; 1999 of 2000 rounds down to
        // 99.
        const int now = static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
        if (now == percent) return;
        percent = now;
        emit fileProgress(now);
    };
    observer.stopRequested = [this] { return _stop.load(); };
    QStringList written;
    observer.onWritten = [&written](const std::string& briefingFile) { written << QString::fromStdString(briefingFile); };
    const auto fail = [this, &written](RunFailure failure) {
        failure.written = written;
        emit failed(failure);
    };
    try {
        const briefing::RunDetails details = _generator(paths, outFolder.toStdString(), observer);
        // A stopped run or a broken column rule returns normally and arrives here too.
        emit finished(details);
    } catch (const briefing::NameCollisionError& e) {
        // Must precede the catch-all, which would lose the colliding files.
        RunFailure failure = failureOfCurrentException(current);
        failure.cause = FailureCause::NameCollision;
        for (const std::string& file : e.files()) failure.collidingFiles << QString::fromStdString(file);
        failure.briefingName = QString::fromStdString(e.briefingName());
        fail(failure);
    } catch (...) {
        fail(failureOfCurrentException(current));
    }
}
