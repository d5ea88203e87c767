#include "pages/file_check.hpp"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

#include <algorithm>
#include <string>

#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

// Thrown from the reader's progress report to leave a file that no longer matters; caught here.
struct CheckGivenUp {};

}  // namespace

void FileCheckWorker::check(const QString& path, std::shared_ptr<std::atomic<bool>> cancelled) {
    if (cancelled->load()) {
        emit givenUp(path);
        return;
    }
    int percent = -1;
    const spreadsheet::ReadProgress progress = [&](std::uint64_t done, std::uint64_t total) {
        if (cancelled->load()) throw CheckGivenUp{};
        if (total == 0) return;
        const int now = static_cast<int>(std::min(done, total) * 100 / total);
        if (now == percent) return;
        percent = now;
        emit this->progress(path, now);
    };
    CheckResult result;
    try {
        spreadsheet::Spreadsheet spreadsheet(path.toStdString());
        spreadsheet.readSync(progress);
        // The first sheet, as the briefing takes it.
        const spreadsheet::Sheet& sheet = spreadsheet.isEmpty()
            ? spreadsheet::Sheet::zero()
            : spreadsheet.getSheet(spreadsheet.getSheets().front());
        result.read = true;
        result.columns = static_cast<qint64>(sheet.getHeaderCount());
        if (result.columns != static_cast<qint64>(briefing::kBriefingColumnCount))
            result.columnRule = briefing::SpreadsheetHandler::columnRuleDetail(sheet);
        // The briefings of the sheet: its rows but the header.
        result.rows = std::max<qint64>(0, static_cast<qint64>(sheet.data().size()) - 1);
    } catch (const CheckGivenUp&) {
        emit givenUp(path);
        return;
    } catch (...) {
        // Nothing may escape into Qt's event loop; the failure is what the list shows.
        result.failure = failureOfCurrentException(path);
    }
    emit checked(path, result);
}

FileCheck::FileCheck(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("fileCheck"));
    qRegisterMetaType<CheckResult>();
    _watcher = new QFileSystemWatcher(this);
    connect(_watcher, &QFileSystemWatcher::fileChanged, this, &FileCheck::_onFileChanged);
    _thread = new QThread(this);
    _thread->setObjectName(QStringLiteral("file check"));
    _worker = new FileCheckWorker;
    _worker->moveToThread(_thread);
    connect(_worker, &FileCheckWorker::progress, this, &FileCheck::_onProgress);
    connect(_worker, &FileCheckWorker::checked, this, &FileCheck::_onChecked);
    connect(_worker, &FileCheckWorker::givenUp, this, &FileCheck::_onGivenUp);
    _thread->start();
}

FileCheck::~FileCheck() {
    _wanted.clear();
    _giveUpCurrent();
    _thread->quit();
    _thread->wait();
    delete _worker;
}

void FileCheck::setFiles(const QStringList& paths) {
    _wanted = paths;
    _watchWanted();
    if (!_current.isEmpty() && !_wanted.contains(_current)) _giveUpCurrent();
    _next();
}

// Each wanted file is watched, so that a change after its check is seen without a new choice.
void FileCheck::_watchWanted() {
    const QStringList watched = _watcher->files();
    QStringList gone;
    for (const QString& path : watched)
        if (!_wanted.contains(path)) gone << path;
    if (!gone.isEmpty()) _watcher->removePaths(gone);
    QStringList added;
    for (const QString& path : std::as_const(_wanted))
        if (!watched.contains(path) && QFileInfo::exists(path)) added << path;
    if (!added.isEmpty()) _watcher->addPaths(added);
}

void FileCheck::_onFileChanged(const QString& path) {
    if (!_wanted.contains(path)) return;
    // A file replaced by a new one (as editors save) is no longer watched: watch it again.
    if (QFileInfo::exists(path) && !_watcher->files().contains(path)) _watcher->addPath(path);
    if (path == _current) {
        _giveUpCurrent();  // read again from the start once given up
    } else if (_done.contains(path) && _isFresh(path)) {
        return;  // only its time was touched, or not even that
    } else {
        _done.remove(path);
    }
    emit changedOnDisk(path);
    _next();
}

void FileCheck::setPaused(bool paused) {
    _paused = paused;
    if (paused) _giveUpCurrent();
    else _next();
}

std::optional<CheckResult> FileCheck::result(const QString& path) const {
    if (!_isFresh(path)) return std::nullopt;
    return _done.value(path).result;
}

// A result holds while the file has the size and time it had when it was read.
bool FileCheck::_isFresh(const QString& path) const {
    const auto found = _done.constFind(path);
    if (found == _done.constEnd() || !found->finished) return false;
    const QFileInfo info(path);
    return info.size() == found->size && info.lastModified() == found->modified;
}

void FileCheck::_giveUpCurrent() {
    if (_cancelCurrent) _cancelCurrent->store(true);
}

// One file at a time, in list order: the next wanted file without a fresh result.
void FileCheck::_next() {
    if (!_current.isEmpty() || _paused) return;
    const auto next = std::find_if(_wanted.cbegin(), _wanted.cend(), [this](const QString& path) { return !_isFresh(path); });
    if (next == _wanted.cend()) return;
    _current = *next;
    _percent = -1;
    _cancelCurrent = std::make_shared<std::atomic<bool>>(false);
    const QFileInfo info(_current);
    // Taken before the read: a file changed while it is read is read again next time.
    _done.remove(_current);
    Done& done = _done[_current];
    done.size = info.size();
    done.modified = info.lastModified();
    emit progress(_current, -1);
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, path = _current, cancel = _cancelCurrent] { worker->check(path, cancel); },
        Qt::QueuedConnection);
}

void FileCheck::_onProgress(const QString& path, int percent) {
    if (path != _current || _cancelCurrent->load()) return;
    _percent = percent;
    emit progress(path, percent);
}

void FileCheck::_onChecked(const QString& path, const CheckResult& result) {
    if (path != _current) return;
    const bool given = _cancelCurrent->load();
    _current.clear();
    _cancelCurrent.reset();
    if (given) {
        _done.remove(path);
    } else {
        // The stamp taken at the start stays: it is what was read.
        _done[path].result = result;
        _done[path].finished = true;
        emit checked(path, result);
    }
    _next();
}

void FileCheck::_onGivenUp(const QString& path) {
    if (path != _current) return;
    _current.clear();
    _cancelCurrent.reset();
    _done.remove(path);
    _next();
}
