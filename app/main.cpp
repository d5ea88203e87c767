// Starts the briefing generator window, or hands the files to the one already open.
#include <QApplication>

#include "application/file_hand_over.hpp"
#include "application/my_app.hpp"
#include "pages/my_home_page.hpp"
#include "pkg_core/platform.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // A logout, a kill or a crash during a write leaves no temporary file beside the briefing;
    // handlers Qt set itself are left alone.
    core::platform::installSignalHandlers();
    MyApp::setUp(app);
    // Spreadsheets opened from the file manager; a window already open takes them, and when it
    // does not say so (it is closing, or gone), this start opens a window of its own with them.
    const QStringList files = FileHandOver::filesFromArguments(QApplication::arguments());
    const QString name = FileHandOver::serverName();
    if (FileHandOver::handOver(name, files)) return 0;

    MyApp window;
    FileHandOver later(name);
    window.takeFilesFrom(&later);
    window.show();
    if (!files.isEmpty()) window.openFiles(files);
    return app.exec();
}
