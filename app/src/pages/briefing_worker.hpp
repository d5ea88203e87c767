#pragma once
// Runs the generation on a thread of its own, so that the window keeps repainting and can offer
// a stop button. Lives in that thread; talks to the page only through queued signals.
#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/run_failure.hpp"

// The work behind the make button: the chosen files and hooks in, what was done out. The real one
// calls SpreadsheetHandler::run; tests put slow or failing ones in its place. Called on the
// worker thread.
// outFolder: where the briefing files go; empty for the first file's folder.
using BriefingGenerator = std::function<briefing::RunDetails(
    const std::vector<std::string>& files, const std::string& outFolder, const briefing::RunObserver& observer)>;

Q_DECLARE_METATYPE(briefing::RunDetails)
Q_DECLARE_METATYPE(RunFailure)

class BriefingWorker : public QObject {
    Q_OBJECT
public:
    explicit BriefingWorker(BriefingGenerator generator);

    // Call from the page's thread, only while no run is going.
    void setGenerator(BriefingGenerator generator) { _generator = std::move(generator); }
    void clearStop() { _stop = false; }
    // Safe from any thread: the run ends after the file in hand.
    void requestStop() { _stop = true; }

public slots:
    // Makes the briefing files of files into outFolder (empty: the first file's folder); emits
    // fileStarted per file, then finished or failed.
    void run(const QStringList& files, const QString& outFolder = QString());

signals:
    void fileStarted(int index, int count, const QString& file);
    // How far the file in hand is read, in whole percents; told only when the percent changes.
    void fileProgress(int percent);
    void finished(const briefing::RunDetails& details);
    void failed(const RunFailure& failure);

private:
    BriefingGenerator _generator;
    std::atomic<bool> _stop{false};
};
