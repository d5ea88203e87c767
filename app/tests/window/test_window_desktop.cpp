// The window on a user's own desktop: the documents and downloads folders under the names the
// desktop gives them (a Dutch one has Documenten), the advice when one of them is missing, and a
// workbook that the user's office program protected with a password. Qt Test under the offscreen
// platform; the dialogs are replaced through the page's seams.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <string>
#include <utility>

#include "application/my_app.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/dialogs.hpp"
#include "pages/my_home_page.hpp"
#include "pages/warning_dialog.hpp"
#include "pkg_core/korr_paths.hpp"
#include "support/test_files.hpp"

namespace {

// Holds copies of the two strings the tests compare, so they can still be read after the warner
// has returned.
struct Warning {
    QString text;
    QString details;
};

// Finds a descendant by object name and type. findChild gives null when either does not match, and
// qFatal then ends the whole program, so callers use the result without a check.
template <typename T>
T* child(const QWidget* page, const char* name) {
    T* found = page->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("The page has no widget named %s", name);
    return found;
}

// A page whose open-files dialog answers with the given files and whose warnings are recorded.
struct Harness {
    // The two callbacks set on the page capture `this`, so a Harness has to stay where it was
    // constructed.
    std::unique_ptr<MyHomePage> page = std::make_unique<MyHomePage>();
    QStringList nextChoice;
    QList<Warning> warnings;

    Harness() {
        // The list is read at the moment of the click, not when the callback is set; choose()
        // therefore fills nextChoice first.
        page->setChooser([this](QWidget*, const QString&, const QString&) { return nextChoice; });
        // Answers at once instead of opening a dialog, so a run that ends in a warning does not
        // block make().
        page->setWarner([this](QWidget*, const WarningMessage& message) {
            warnings << Warning{message.text, message.details};
            return WarningAnswer::Ok;
        });
        // Set long, so that the finished state is still there when a test reads finishMsg() after
        // make().
        page->setFinishInterval(60000);
        page->resize(640, 400);
        page->show();
        QApplication::setActiveWindow(page.get());
    }
    // The click is delivered directly, so the page has asked for its files by the time this
    // returns. The check of those files may still be going on, which is why the tests poll for its
    // outcome.
    void choose(const QStringList& paths) {
        nextChoice = paths;
        QTest::mouseClick(child<QPushButton>(page.get(), "chooseButton"), Qt::LeftButton);
    }
    FileStatus status(const QString& path) const { return child<ChosenFileList>(page.get(), "chosenFiles")->status(path); }
    QString countLine() const { return child<QLabel>(page.get(), "fileCount")->text(); }
    // Runs the event loop until the page stops working, and gives false if that takes over 10
    // seconds. True means only that the run ended: one that stopped with a warning returns true as
    // well.
    bool make() {
        QTest::mouseClick(child<QPushButton>(page.get(), "makeButton"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !page->isWorking(); }, 10000);
    }
};

// HOME pointed at a home of the test's own while it lives, the registry made anew under it.
class HomeFolder {
public:
    // Saves the old HOME before replacing it. An empty userDirs writes no user-dirs.dirs at all,
    // which is how a test gets a home without configured names.
    explicit HomeFolder(const QStringList& folders, const QString& userDirs = QString())
        : _home(QString::fromStdString(testsupport::makeTempFolder("desktop-home"))), _old(qgetenv("HOME")) {
        // mkpath makes the parents too: "Documenten/briefingen" also gives Documenten.
        for (const QString& folder : folders) QDir(_home).mkpath(folder);
        if (!userDirs.isEmpty()) {
            QDir(_home).mkpath(QStringLiteral(".config"));
            testsupport::writeFile((_home + "/.config/user-dirs.dirs").toStdString(), userDirs.toStdString());
        }
        // HOME changes before the reset, so that the registry cannot be rebuilt from the old home.
        qputenv("HOME", _home.toLocal8Bit());
        core::KorrPaths::resetForTesting();
    }
    // Also runs when a failed QVERIFY or QCOMPARE returns early from a test, so the next test does
    // not inherit this home.
    ~HomeFolder() {
        qputenv("HOME", _old);
        core::KorrPaths::resetForTesting();
    }
    const QString& path() const { return _home; }

private:
    QString _home;
    QByteArray _old;
};

// $HOME stays literal in the text, so the same file fits whichever temporary home it is written
// into.
const QString kDutchUserDirs = QStringLiteral(
    "# This file is written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\n"
    "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"\n");

// A header and one row of 14 cells each, a file the check finds ready; what goes wrong in a test
// then comes from the folders, not from the file.
QString csvWith14Columns() {
    return QString::fromStdString(testsupport::csvRow("h", 14) + "\n" + testsupport::csvRow("r", 14) + "\n");
}

}  // namespace

// Qt Test runs the private slots one by one: initTestCase first, cleanupTestCase last, and a slot
// with a _data partner once for each row of that table.
class WindowDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testsupport::tempHome();
        MyApp::setUp(*qApp);
        // Sends user settings to a temporary folder. It affects only QSettings objects made after
        // this call.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(testsupport::makeTempFolder("settings")));
    }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    // A Dutch desktop: Documenten, Downloads and the user-dirs.dirs that names them. The files are
    // checked and made as anywhere else.
    void dutchHomeConverts() {
#if defined(_WIN32) || defined(__APPLE__)
        QSKIP("the system's own documents and downloads folders are used here");
#endif
        // Declared before the Harness and so destroyed after it: the page is gone before HOME is
        // put back.
        const HomeFolder home({QStringLiteral("Documenten/briefingen"), QStringLiteral("Downloads")}, kDutchUserDirs);
        // Without an English Documents folder, the test cannot pass by falling back on that name.
        QVERIFY(!QFileInfo::exists(home.path() + "/Documents"));
        const QString file = home.path() + "/Documenten/briefingen/week 12.csv";
        testsupport::writeFile(file.toStdString(), csvWith14Columns().toStdString());
        Harness h;
        h.choose({file});
        QTRY_COMPARE(h.countLine(), QStringLiteral("1 bestand, klaar om te maken"));
        QVERIFY(h.make());
        QVERIFY(h.warnings.isEmpty());
        QCOMPARE(h.page->finishMsg(), QStringLiteral("Briefingen zijn aangemaakt"));
        QVERIFY(QFile::exists(home.path() + "/Documenten/briefingen/briefing_week 12.txt"));
        QCOMPARE(QString::fromStdString(core::KorrPaths::instance().documents()), home.path() + "/Documenten");
    }

    // The mark and the warning name the folder that is missing, not one that exists, and say
    // how to make it.
    void missingFolderIsNamed_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("userDirs");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("lead");  // @ stands for the home folder
        // The values follow the order of the addColumn calls. Here the configured Downloads exists
        // and Documenten does not.
        QTest::newRow("Documenten missing") << QStringList{QStringLiteral("Downloads")} << kDutchUserDirs
                                            << QStringLiteral("map Documenten ontbreekt")
                                            << QStringLiteral(
                                                   "De map Documenten in @ ontbreekt. Zonder die map kan geen "
                                                   "spreadsheet gelezen worden; aan plan.csv ligt het niet. Maak in @ "
                                                   "een nieuwe map Documenten aan, bijvoorbeeld met \"Nieuwe map\" in "
                                                   "uw bestandsbeheerder, en probeer het opnieuw.");
        // No user-dirs.dirs here, so the English names count: Documents exists and only Downloads
        // is reported.
        QTest::newRow("Downloads missing") << QStringList{QStringLiteral("Documents")} << QString()
                                           << QStringLiteral("map Downloads ontbreekt")
                                           << QStringLiteral(
                                                  "De map Downloads in @ ontbreekt. Zonder die map kan geen "
                                                  "spreadsheet gelezen worden; aan plan.csv ligt het niet. Maak in @ "
                                                  "een nieuwe map Downloads aan, bijvoorbeeld met \"Nieuwe map\" in "
                                                  "uw bestandsbeheerder, en probeer het opnieuw.");
        // The replace works on a copy of the constant. Documents exists, but the file names
        // Documenten and Binnen, so both are missing and the wording turns plural.
        QTest::newRow("both missing") << QStringList{QStringLiteral("Documents")} << QString(kDutchUserDirs).replace(
                                                                                          "$HOME/Downloads",
                                                                                          "$HOME/Binnen")
                                      << QStringLiteral("mappen ontbreken")
                                      << QStringLiteral(
                                             "De mappen Documenten en Binnen in @ ontbreken. Zonder die mappen kan "
                                             "geen spreadsheet gelezen worden; aan plan.csv ligt het niet. Maak in @ "
                                             "de nieuwe mappen Documenten en Binnen aan, bijvoorbeeld met \"Nieuwe "
                                             "map\" in uw bestandsbeheerder, en probeer het opnieuw.");
    }

    void missingFolderIsNamed() {
#if defined(_WIN32) || defined(__APPLE__)
        QSKIP("the system's own documents and downloads folders are used here");
#endif
        QFETCH(QStringList, folders);
        QFETCH(QString, userDirs);
        QFETCH(QString, mark);
        QFETCH(QString, lead);
        // The spreadsheet lies outside the replaced home, in a folder that does exist, yet the
        // missing folder must still stop it.
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("desktop-files"));
        const QString file = folder + "/plan.csv";
        testsupport::writeFile(file.toStdString(), csvWith14Columns().toStdString());
        const HomeFolder home(folders, userDirs);
        // Replaces both @ signs in the lead, on a copy, with the path written as the platform
        // shows it.
        const QString expected = QString(lead).replace(QLatin1Char('@'), QDir::toNativeSeparators(home.path()));
        Harness h;
        h.choose({file});
        QTRY_COMPARE(h.status(file).text, mark);
        QVERIFY(h.status(file).problem);
        QCOMPARE(h.status(file).reason, expected);

        // Must be registered before make(). It also acts as a check: the test fails if no such
        // critical message arrives.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Unhandled resolver"));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        // Only the part before the first blank line is compared; it has to equal the reason
        // already given at the row.
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0), expected);
        QVERIFY2(h.warnings[0].details.startsWith("Exception: Unhandled resolver for '"), qPrintable(h.warnings[0].details));
        QVERIFY(!QFile::exists(folder + "/briefing_plan.txt"));
    }

    // A workbook LibreOffice saved with a password is called what it is, as an Excel one is, in
    // the mark and in the warning; nothing advises saving it again as if it were damaged.
    void passwordProtectedOds() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("protected"));
        const QString file = folder + "/geheim.ods";
        // Works on a copy, so that a briefing would land beside it in the temporary folder, and
        // the texts name geheim.ods.
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/ods/password_protected.ods"), file));
        Harness h;
        h.choose({file});
        QTRY_COMPARE(h.status(file).text, QStringLiteral("met wachtwoord"));
        const QString lead = QStringLiteral(
            "geheim.ods is beveiligd met een wachtwoord en kan daarom niet gelezen worden. Sla het in uw "
            "spreadsheetprogramma op zonder wachtwoord en kies het opnieuw.");
        QCOMPARE(h.status(file).reason, lead);

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Spreadsheet format unsupported"));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        // The row and the warning must give the same advice, word for word.
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0), lead);
        QVERIFY(!QFile::exists(folder + "/briefing_geheim.txt"));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(WindowDesktopTest)
#include "test_window_desktop.moc"
