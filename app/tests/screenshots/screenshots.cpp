// Renders the window in each of its three sections to PNG files for the documentation:
//   briefing_screenshots OUTPUT_FOLDER
// Run it on a real display server (xvfb-run) to get the platform's style and fonts.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "application/my_app.hpp"
#include "pages/my_home_page.hpp"

namespace {

void settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool shoot(QWidget& window, const QString& path) {
    settle();
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: briefing_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // The library wants HOME with Documents and Downloads.
    QTemporaryDir home;
    QDir(home.path()).mkpath("Documents/briefingen");
    QDir(home.path()).mkpath("Downloads");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = home.path() + "/Documents/briefingen";
    QByteArray header = "Datum,Titel,Klant,Kanaal,Formaat,Deadline,Budget,Doel,Doelgroep,Boodschap,Toon,Contact,Status,Opmerking\n";
    QByteArray row = "2024-03-11,Lente actie,Bakkerij Jansen,Instagram,Story,2024-03-20,500,Bereik,Lokaal,Vers brood,Vrolijk,Anna,Nieuw,\n";
    if (!writeText(folder + "/week 12.csv", header + row) || !writeText(folder + "/week 13.csv", header + row))
        return 1;

    MyApp::setUp(app);
    MyApp window;
    window.resize(640, 420);
    window.show();
    MyHomePage* page = window.homePage();

    bool ok = shoot(window, out + "/choose.png");

    // The list as the user sees it: readable paths instead of the temporary folder.
    page->setChooser([](QWidget*, const QString&) {
        return QStringList{"/home/anna/Documents/briefingen/week 12.xlsx", "/home/anna/Documents/briefingen/week 13.csv"};
    });
    page->chooseButton()->click();
    ok = shoot(window, out + "/chosen.png") && ok;

    // A fresh window for a real run on the two files.
    window.close();
    MyApp second;
    second.resize(640, 420);
    second.show();
    second.homePage()->setChooser([folder](QWidget*, const QString&) {
        return QStringList{folder + "/week 12.csv", folder + "/week 13.csv"};
    });
    second.homePage()->setFinishInterval(60 * 60 * 1000);  // keep the result on screen for the picture
    second.homePage()->chooseButton()->click();
    second.homePage()->makeButton()->click();
    ok = shoot(second, out + "/result.png") && ok;
    return ok ? 0 : 1;
}
