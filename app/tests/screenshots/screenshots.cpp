// Renders the window at each step a user sees, to PNG files for the documentation:
//   briefing_screenshots OUTPUT_FOLDER
// choose.png, chosen.png (a long path and several files), checked.png (what the check found in
// each file), working.png (progress), result.png
// (with its details), again.png (back at the start, with the last run), preview.png (the first
// lines of a file's briefing) and warning.png (the warning dialog over the window, details open).
// Run it on a real display server (xvfb-run) to get the platform's style and fonts.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "application/my_app.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/my_home_page.hpp"
#include "pages/preview_dialog.hpp"
#include "pages/warning_dialog.hpp"

namespace {

void settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(const QPixmap& picture, const QString& path) {
    const bool saved = !picture.isNull() && picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

bool shoot(QWidget& window, const QString& path) {
    settle();
    return save(window.grab(), path);
}

// A button of the page, by its object name.
QPushButton* button(const QWidget* page, const char* name) {
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // "scale2": only the pictures of the whole screen at a scale of 2 (run with QT_SCALE_FACTOR=2),
    // during a run named scale2.png, or the name given after it (for other screens), and before
    // making with "-chosen" before ".png".
    const bool scale2 = argc >= 3 && QByteArray(argv[2]) == "scale2";
    if (argc != 2 && !(scale2 && argc <= 4)) {
        std::fprintf(stderr, "usage: briefing_screenshots OUTPUT_FOLDER [scale2 [NAME.png]]\n");
        return 2;
    }
    const QString scale2Name = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("scale2.png");
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // The library wants HOME with Documents and Downloads.
    QTemporaryDir home;
    QDir(home.path()).mkpath("Documents/briefingen");
    QDir(home.path()).mkpath("Downloads");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = home.path() + "/Documents/briefingen";
    const QByteArray header = "Datum,Titel,Klant,Kanaal,Formaat,Deadline,Budget,Doel,Doelgroep,Boodschap,Toon,Contact,Status,Opmerking\n";
    const QByteArray row = "2024-03-11,Lente actie,Bakkerij Jansen,Instagram,Story,2024-03-20,500,Bereik,Lokaal,Vers brood,Vrolijk,Anna,Nieuw,\n";
    const QStringList weeks{"week 11.csv", "week 12.csv", "week 13.csv", "week 14.csv", "week 15.csv"};
    for (const QString& week : weeks)
        if (!writeText(folder + '/' + week, header + row)) return 1;
    // 13 columns: the column rule stops the run here.
    if (!writeText(folder + "/week 16.csv", "Datum,Titel,Klant,Kanaal,Formaat,Deadline,Budget,Doel,Doelgroep,Boodschap,Toon,Contact,Status\n"))
        return 1;
    if (!writeText(folder + "/notities.xlsx", "gewone tekst, geen werkmap\n")) return 1;
    // A download cut short: the start of a package without its end.
    if (!writeText(folder + "/week 17.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(600, '\x01'))) return 1;
    // A workbook encrypted with a password of its own, not the default one that opens without asking.
    QFile encryptedFixture(QStringLiteral(APP_LIBRARY_FIXTURES "/xlsx/encrypted_real_password.xlsx"));
    if (!encryptedFixture.open(QIODevice::ReadOnly)) return 1;
    const QByteArray encrypted = encryptedFixture.readAll();
    if (!writeText(folder + "/budget.xlsx", encrypted)) return 1;
    // A quote in the middle of a cell on the third line.
    if (!writeText(folder + "/week 18.csv", header + row + "2024-03-18,Pasen \"extra,Bakkerij Jansen\n")) return 1;

    MyApp::setUp(app);
    bool ok = true;

    if (scale2) {
        // The window as it opens on the screen, working on seven files: all of it on the screen.
        MyApp window;
        window.move(0, 0);
        window.show();
        MyHomePage* page = window.homePage();
        QStringList paths;
        for (const QString& week : weeks) paths << folder + '/' + week;
        auto goOn = std::make_shared<std::atomic<bool>>(false);
        page->setGenerator([goOn](const std::vector<std::string>& files, const std::string&,
                                  const briefing::RunObserver& observer) {
            briefing::RunObserver held = observer;
            held.onFile = [&observer, goOn](std::size_t index, std::size_t count, const std::string& file) {
                observer.onFile(index, count, file);
                while (index == 1 && !*goOn) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            return briefing::SpreadsheetHandler(files.front()).run(files, held);
        });
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        button(page, "chooseButton")->click();
        // Before making: the chosen list as the check leaves it.
        settle(1200);
        QString chosenName = scale2Name;
        chosenName.replace(QStringLiteral(".png"), QStringLiteral("-chosen.png"));
        ok = save(window.screen()->grabWindow(0), out + '/' + chosenName) && ok;
        button(page, "makeButton")->click();
        settle();
        ok = save(window.screen()->grabWindow(0), out + '/' + scale2Name) && ok;
        *goOn = true;
        settle(200);
        return ok ? 0 : 1;
    }

    {
        MyApp window;
        window.resize(640, 420);
        window.show();
        ok = shoot(window, out + "/choose.png") && ok;

        // A deep folder and several files, all real, so that the check finds them ready.
        const QString deep = home.path() + "/Documents/klanten/Bakkerij Jansen/campagnes/voorjaar 2024/"
                                           "social media/instagram/briefingen/definitief";
        QDir().mkpath(deep);
        QDir().mkpath(folder + "/2024");
        QStringList paths{deep + "/week 12 - lente actie.csv"};
        for (int week = 13; week <= 18; ++week) paths << QStringLiteral("%1/2024/week %2.csv").arg(folder).arg(week);
        for (const QString& path : paths)
            if (!writeText(path, header + row + row)) return 1;
        window.homePage()->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        button(window.homePage(), "chooseButton")->click();
        settle(1000);
        ok = shoot(window, out + "/chosen.png") && ok;
    }

    {
        // What the check found in each file, before anything is made.
        MyApp window;
        window.resize(640, 420);
        window.show();
        MyHomePage* page = window.homePage();
        page->setChooser([folder](QWidget*, const QString&, const QString&) {
            return QStringList{folder + "/week 11.csv", folder + "/week 12.csv", folder + "/week 16.csv",
                               folder + "/week 17.xlsx", folder + "/budget.xlsx", folder + "/week 18.csv"};
        });
        button(page, "chooseButton")->click();
        settle(1500);
        ok = shoot(window, out + "/checked.png") && ok;
    }

    {
        // A real run on five files, held in the middle of the third so that the progress shows.
        MyApp window;
        window.resize(640, 420);
        window.show();
        MyHomePage* page = window.homePage();
        QStringList paths;
        for (const QString& week : weeks) paths << folder + '/' + week;
        auto goOn = std::make_shared<std::atomic<bool>>(false);
        page->setGenerator([goOn](const std::vector<std::string>& files, const std::string&,
                                  const briefing::RunObserver& observer) {
            briefing::RunObserver held = observer;
            held.onFile = [&observer, goOn](std::size_t index, std::size_t count, const std::string& file) {
                observer.onFile(index, count, file);
                while (index == 2 && !*goOn) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            return briefing::SpreadsheetHandler(files.front()).run(files, held);
        });
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        page->setFinishInterval(60 * 60 * 1000);  // keep the result on screen for the picture
        button(page, "chooseButton")->click();
        button(page, "makeButton")->click();
        ok = shoot(window, out + "/working.png") && ok;
        *goOn = true;
        settle(200);
    }

    {
        // The column rule in the fourth of five files: what was written, where, and what not.
        MyApp window;
        window.resize(640, 420);
        window.show();
        MyHomePage* page = window.homePage();
        page->setChooser([folder](QWidget*, const QString&, const QString&) {
            return QStringList{folder + "/week 13.csv", folder + "/week 14.csv", folder + "/week 15.csv",
                               folder + "/week 16.csv", folder + "/week 11.csv"};
        });
        page->setFinishInterval(60 * 60 * 1000);
        button(page, "chooseButton")->click();
        button(page, "makeButton")->click();
        ok = shoot(window, out + "/result.png") && ok;
        // Back at the start, the last run stays in one line.
        page->findChild<QTimer*>(QStringLiteral("finishTimer"))->start(10);
        ok = shoot(window, out + "/again.png") && ok;
    }

    {
        // The preview of a file's briefing, beside the list it was opened from.
        MyApp window;
        window.resize(640, 420);
        window.move(40, 40);
        window.show();
        MyHomePage* page = window.homePage();
        page->setChooser([folder](QWidget*, const QString&, const QString&) {
            return QStringList{folder + "/week 11.csv", folder + "/week 16.csv"};
        });
        button(page, "chooseButton")->click();
        settle(800);
        emit page->findChild<ChosenFileList*>()->previewRequested(0);
        settle(1200);
        if (auto* preview = page->findChild<PreviewDialog*>()) {
            preview->move(260, 200);
            settle();
            const QRect area = window.frameGeometry().united(preview->frameGeometry()).adjusted(-8, -8, 8, 8);
            ok = save(window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                      out + "/preview.png") && ok;
            preview->close();
        } else {
            ok = false;
        }
    }

    {
        // A file that is no workbook: the warning with its details open, over the window.
        MyApp window;
        window.resize(640, 420);
        window.move(80, 60);
        window.show();
        MyHomePage* page = window.homePage();
        page->setChooser([folder](QWidget*, const QString&, const QString&) {
            return QStringList{folder + "/week 11.csv", folder + "/notities.xlsx"};
        });
        QPixmap picture;
        page->setWarner([&picture, &window](QWidget* parent, const WarningMessage& message) {
            WarningDialog box(parent, message);
            box.show();
            box.detailsButton()->click();
            settle();
            const QRect area = window.frameGeometry().united(box.frameGeometry()).adjusted(-8, -8, 8, 8);
            picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            return WarningAnswer::Ok;
        });
        button(page, "chooseButton")->click();
        button(page, "makeButton")->click();
        settle(1500);
        ok = save(picture, out + "/warning.png") && ok;
    }
    return ok ? 0 : 1;
}
