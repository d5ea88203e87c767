#include "pages/briefing_worker.hpp"

#include <exception>
#include <filesystem>
#include <new>

#include "pkg_core/errors.hpp"
#include "pkg_core/korr_paths.hpp"

namespace {

// The registry refuses to come up while the user's Documents or Downloads folder is missing;
// asked again after an error, it tells whether that was the cause.
bool standardFoldersMissing() {
    try {
        core::KorrPaths::instance();
        return false;
    } catch (...) {
        return true;
    }
}

}  // namespace

BriefingWorker::BriefingWorker(BriefingGenerator generator) : _generator(std::move(generator)) {
    qRegisterMetaType<briefing::RunDetails>();
    qRegisterMetaType<RunFailure>();
}

void BriefingWorker::run(const QStringList& files) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) paths.push_back(file.toStdString());

    // Errors end here, on this thread: nothing may escape into Qt's event loop.
    QString current = files.isEmpty() ? QString() : files.front();
    briefing::RunObserver observer;
    observer.onFile = [this, &current](std::size_t index, std::size_t count, const std::string& file) {
        current = QString::fromStdString(file);
        emit fileStarted(static_cast<int>(index), static_cast<int>(count), current);
    };
    observer.stopRequested = [this] { return _stop.load(); };
    try {
        const briefing::RunDetails details = _generator(paths, observer);
        emit finished(details);
    } catch (const briefing::NameCollisionError& e) {
        RunFailure failure = _failure(current, e.kind(), e.message());
        failure.cause = FailureCause::NameCollision;
        for (const std::string& file : e.files()) failure.collidingFiles << QString::fromStdString(file);
        failure.briefingName = QString::fromStdString(e.briefingName());
        emit failed(failure);
    } catch (const core::Error& e) {
        emit failed(_failure(current, e.kind(), e.message()));
    } catch (const std::filesystem::filesystem_error& e) {
        emit failed(_failure(current, "FileSystem", e.what()));
    } catch (const std::bad_alloc&) {
        emit failed(_failure(current, "Exception", "out of memory"));
    } catch (const std::exception& e) {
        emit failed(_failure(current, "Exception", e.what()));
    }
}

RunFailure BriefingWorker::_failure(const QString& file, const std::string& kind, const std::string& message) const {
    RunFailure failure;
    failure.file = file;
    failure.kind = QString::fromStdString(kind);
    failure.message = QString::fromStdString(message);
    failure.cause = failureCause(failure.file, failure.kind, failure.message, standardFoldersMissing());
    if (failure.cause == FailureCause::UnclosedQuote) failure.quoteLine = unclosedQuoteLine(file);
    return failure;
}
