// The result section: the message, its details, the 4-second timer and opening the folder.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

class ResultWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    // A deep folder in the result and in the line about the last run does not widen the window.
    void longFolderInResult() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("deep")) + "/" +
                               QString("een heel lange mapnaam voor de briefingen/").repeated(5);
        QVERIFY(QDir().mkpath(folder));
        testsupport::writeFile((folder + "plan.csv").toStdString(), (csvRow("h", 14) + "\n").toStdString());
        MyApp window;
        window.show();
        MyHomePage* page = window.homePage();
        page->setFinishInterval(100);
        const int minimumWidth = window.minimumSizeHint().width();
        page->setChooser([folder](QWidget*, const QString&, const QString&) { return QStringList{folder + "plan.csv"}; });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        page->_on_makeBriefingFiles();
        QTRY_VERIFY(ui(page).finishSection()->isVisible());
        QVERIFY(window.minimumSizeHint().width() <= minimumWidth);
        QTRY_VERIFY(ui(page).chooseSection()->isVisible());
        QVERIFY(ui(page).lastRunLabel()->isVisible());
        QVERIFY(window.minimumSizeHint().width() <= minimumWidth);
    }

    // Under the fixed result text: how many briefing files were written, where, and for the
    // column rule which file broke it and what was left; after the 4 seconds one line of it stays.
    void resultDetails_data() {
        QTest::addColumn<QStringList>("contents");  // one CSV per entry: a.csv, b.csv, ...
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("summary");  // with %1 for the folder's name
        QTest::addColumn<QString>("problem");  // the last run's second line
        QTest::addColumn<QStringList>("unmade");  // offered to be chosen again
        const QString good = csvRow("h", 14) + "\n";
        QTest::newRow("all written") << QStringList{good, good} << kCreated
                                     << "2 briefingen gemaakt in de map:"
                                     << "Vorige keer: 2 briefingen in de map %1" << QString() << QStringList{};
        QTest::newRow("one written") << QStringList{good} << kCreated << "1 briefing gemaakt in de map:"
                                     << "Vorige keer: 1 briefing in de map %1" << QString() << QStringList{};
        QTest::newRow("column rule") << QStringList{good, csvRow("h", 13), good, good} << kColumns
                                     << "b.csv heeft 13 kolommen in plaats van 14: de kopregel heeft 13 namen, de "
                                        "laatste is M1 'h13'.\n"
                                        "Daarna niet gemaakt: c.csv, d.csv.\n"
                                        "1 briefing gemaakt in de map:"
                                     << "Vorige keer: 1 briefing in de map %1" << "b.csv had 13 kolommen"
                                     << QStringList{"b.csv", "c.csv", "d.csv"};
        QTest::newRow("a cell beyond the 14th column")
            << QStringList{good.repeated(6) + csvRow("r", 14) + ",zie mail\n"} << kColumns
            << "a.csv heeft 15 kolommen in plaats van 14: O7 'zie mail' staat buiten de 14 kolommen.\n"
               "Geen briefing gemaakt."
            << "Vorige keer: geen briefing gemaakt" << "a.csv had 15 kolommen" << QStringList{"a.csv"};
        QTest::newRow("first breaks rule") << QStringList{QString()} << kColumns
                                           << "a.csv heeft 0 kolommen in plaats van 14: het blad is leeg.\nGeen briefing gemaakt."
                                           << "Vorige keer: geen briefing gemaakt" << "a.csv had 0 kolommen"
                                           << QStringList{"a.csv"};
    }

    // The folder and what went wrong are shortened each on its own line; the files not made can
    // be chosen again with one click.
    void resultDetails() {
        QFETCH(QStringList, contents);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QString, summary);
        QFETCH(QString, problem);
        QFETCH(QStringList, unmade);
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("details"));
        QStringList paths;
        for (int i = 0; i < contents.size(); ++i) {
            paths << folder + '/' + QChar('a' + i) + ".csv";
            testsupport::writeFile(paths.last().toStdString(), contents[i].toStdString());
        }
        Harness h;
        h.page->setFinishInterval(100);
        h.choose(paths);
        QVERIFY(h.make());

        QCOMPARE(h.ui().finishLabel()->text(), message);
        QCOMPARE(h.ui().resultDetailsLabel()->text(), details);
        // Nothing written: no folder to show or open.
        const bool written = !details.endsWith("Geen briefing gemaakt.");
        QCOMPARE(h.ui().resultFolderLabel()->isVisible(), written);
        QCOMPARE(h.ui().openFolderButton()->isVisible(), written);
        if (written) {
            QCOMPARE(h.ui().resultFolderLabel()->fullText(), QDir::toNativeSeparators(folder));
            QTest::mouseClick(h.ui().openFolderButton(), Qt::LeftButton);
            QCOMPARE(h.openedFolders, QStringList{folder});
        }

        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        QVERIFY(h.ui().lastRunLabel()->isVisible());
        QCOMPARE(h.ui().lastRunLabel()->fullText(),
                 summary.contains("%1") ? summary.arg(QFileInfo(folder).fileName()) : summary);
        QCOMPARE(h.ui().lastRunProblemLabel()->fullText(), problem);
        QCOMPARE(h.ui().lastRunProblemLabel()->isVisible(), !problem.isEmpty());
        QCOMPARE(h.ui().lastRunFolderButton()->isVisible(), written);
        if (written) {
            QCOMPARE(h.ui().lastRunFolderButton()->toolTip(), QDir::toNativeSeparators(folder));
            QTest::mouseClick(h.ui().lastRunFolderButton(), Qt::LeftButton);
            QCOMPARE(h.openedFolders, (QStringList{folder, folder}));
        }

        QCOMPARE(h.ui().chooseUnmadeButton()->isVisible(), !unmade.isEmpty());
        if (unmade.isEmpty()) return;
        QCOMPARE(buttonText(h.ui().chooseUnmadeButton()), QStringLiteral("Niet gemaakte bestanden opnieuw kiezen"));
        ConsoleCapture console;
        QTest::mouseClick(h.ui().chooseUnmadeButton(), Qt::LeftButton);
        verifyOnlyVisible(h, h.ui().chosenSection());
        QStringList expected;
        for (const QString& name : unmade) expected << folder + '/' + name;
        QCOMPARE(h.page->spreadsheet(), expected);
        QCOMPARE(h.filters.size(), 1);  // no dialog
        QVERIFY(console.text().find("File: '" + expected.first().toStdString() + "'") != std::string::npos);
    }

    void finishTimerIsFourSecondsOneShot() {
        MyHomePage page;
        QCOMPARE(ui(&page).finishTimer()->interval(), 4000);
        QVERIFY(ui(&page).finishTimer()->isSingleShot());
        // Within the page: it goes with the page and cannot fire into a destroyed window.
        QObject* owner = ui(&page).finishTimer()->parent();
        while (owner != nullptr && owner != &page) owner = owner->parent();
        QCOMPARE(owner, &page);
    }

    void windowClosedDuringResult() {
        const QString folder = folderWith(QStringLiteral("c.csv"), csvRow("c", 14));
        auto* page = new MyHomePage;
        page->setChooser([folder](QWidget*, const QString&, const QString&) { return QStringList{folder + "/c.csv"}; });
        page->setFinishInterval(200);
        page->show();
        page->_on_SelectSpreadsheet();
        page->_on_makeBriefingFiles();
        QTRY_VERIFY(ui(page).finishTimer()->isActive());
        const QPointer<QTimer> timer = ui(page).finishTimer();
        delete page;
        // The timer went with the page, so it cannot fire into freed memory; the wait lets a stray
        // timeout arrive, which the sanitizer run would report.
        QVERIFY(timer.isNull());
        QTest::qWait(100);
    }

    // Without a file manager "Map openen" shows the folder's path, where it can be copied.
    void openFolderWithoutFileManager() {
        const QString folder = folderWith(QStringLiteral("m.csv"), csvRow("h", 14));
        Harness h;
        h.page->setFinishInterval(60000);
        h.fileManager = false;
        h.choose({folder + "/m.csv"});
        QVERIFY(h.make());
        QTest::mouseClick(h.ui().openFolderButton(), Qt::LeftButton);
        QCOMPARE(h.openedFolders, QStringList{folder});
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.warnings[0].text, "Er is geen programma om de map te openen. De briefingen staan in:\n" +
                                         QDir::toNativeSeparators(folder));
        QVERIFY(!h.warnings[0].offerOtherFolder);
        h.fileManager = true;
        QTest::mouseClick(h.ui().openFolderButton(), Qt::LeftButton);
        QCOMPARE(h.warnings.size(), 1);
    }

    // "Map openen" where nothing on the desktop opens folders: the opener says so, and the page
    // shows the path instead (see openFolderWithoutFileManager).
    void openFolderAsksTheDesktopFirst() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        const QString bin = QString::fromStdString(testsupport::makeTempFolder("bin"));
        testsupport::writeFile((bin + "/xdg-mime").toStdString(), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(bin + "/xdg-mime", QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
        qputenv("PATH", bin.toLocal8Bit() + ':' + path);
        QVERIFY(!dialogs::openFolder(QDir::tempPath()));
#else
        QSKIP("the desktop's registry is asked on Linux only");
#endif
    }
};

QTEST_MAIN(ResultWindowTest)
#include "test_window_result.moc"
