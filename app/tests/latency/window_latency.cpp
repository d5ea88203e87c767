// How long the window's event loop goes without answering while the chosen files are checked,
// while the first one is previewed and while their briefings are made: a timer asks every 2 ms and the longest gap between its ticks
// is printed per phase. Run under the offscreen platform with large files:
//   QT_QPA_PLATFORM=offscreen build/app/briefing_window_latency FILE...
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

#include "application/my_app.hpp"
#include "pages/file_check.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/my_home_page.hpp"
#include "pages/preview_dialog.hpp"

namespace {

// The longest wait between two ticks of a 2 ms timer while it runs.
class Heartbeat {
public:
    Heartbeat() {
        _timer.setInterval(2);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            if (_last >= 0) _longest = qMax(_longest, now - _last);
            _last = now;
        });
    }
    void start() {
        _longest = 0;
        _last = -1;
        _clock.start();
        _timer.start();
    }
    double stopMs() {
        _timer.stop();
        return static_cast<double>(_longest) / 1e6;
    }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = -1;
    qint64 _longest = 0;
};

// Runs the event loop until done() holds.
template <typename Done>
double measure(Heartbeat& beat, Done done) {
    beat.start();
    QElapsedTimer took;
    took.start();
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double longest = beat.stopMs();
    std::printf("  took %.1f s\n", static_cast<double>(took.elapsed()) / 1000.0);
    return longest;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // each line as it is measured
    QApplication app(argc, argv);
    MyApp::setUp(app);
    QStringList files = QApplication::arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: briefing_window_latency FILE...\n");
        return 2;
    }
    MyApp window;
    window.show();
    MyHomePage* page = window.homePage();
    page->setFinishInterval(100);
    auto* check = page->findChild<FileCheck*>(QStringLiteral("fileCheck"));
    Heartbeat beat;

    // The same wait with nothing to do: what the machine itself costs the window.
    std::printf("idle\n");
    QElapsedTimer idle;
    idle.start();
    const double resting = measure(beat, [&] { return idle.elapsed() >= 5000; });
    std::printf("  longest wait while idle: %.1f ms\n", resting);

    std::printf("checking %lld files\n", static_cast<long long>(files.size()));
    window.openFiles(files);
    const double checking = measure(beat, [&] {
        for (const QString& file : std::as_const(files))
            if (!check->result(file)) return false;
        return true;
    });
    std::printf("  longest wait while checking: %.1f ms\n", checking);

    std::printf("previewing %s\n", qPrintable(files.front()));
    emit page->findChild<ChosenFileList*>()->previewRequested(0);
    auto* preview = page->findChild<PreviewDialog*>();
    const double previewing = preview == nullptr ? -1.0 : measure(beat, [&] { return preview->isRead(); });
    std::printf("  longest wait while previewing: %.1f ms\n", previewing);
    if (preview != nullptr) preview->close();

    std::printf("making\n");
    page->_on_makeBriefingFiles();
    const double making = measure(beat, [&] { return !page->isWorking(); });
    std::printf("  longest wait while making: %.1f ms (%s)\n", making, qPrintable(page->finishMsg()));
    return 0;
}
