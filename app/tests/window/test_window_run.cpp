// Making the briefings: the run off the window's thread, its progress, stopping and quitting.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

class RunWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void makeBriefingFiles_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("14 columns") << csvRow("h", 14) + "\n" + csvRow("a", 14) + "\n" << kCreated << true;
        QTest::newRow("13 columns") << csvRow("h", 13) + "\n" << kColumns << false;
        QTest::newRow("empty file") << QString() << kColumns << false;
    }

    void makeBriefingFiles() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(bool, written);
        const QString folder = folderWith(QStringLiteral("plan.csv"), content);
        Harness h;
        h.page->setFinishInterval(50);
        h.choose({folder + "/plan.csv"});
        QVERIFY(h.make());

        verifyOnlyVisible(h, h.ui().finishSection());
        QCOMPARE(h.ui().finishLabel()->text(), message);
        QCOMPARE(h.page->finishMsg(), message);
        QVERIFY(h.warnings.isEmpty());
        QVERIFY(h.ui().finishTimer()->isActive());
        QCOMPARE(QFile::exists(folder + "/briefing_plan.txt"), written);

        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QCOMPARE(h.page->focusWidget(), h.ui().chooseButton());
        // Neither the list nor the message is cleared; the next run replaces them.
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/plan.csv"});
        QCOMPARE(h.page->finishMsg(), message);
    }

    void filesFromTwoFoldersLandInFirst() {
        const QString first = folderWith(QStringLiteral("a.csv"), csvRow("a", 14));
        const QString second = folderWith(QStringLiteral("b.csv"), csvRow("b", 14));
        Harness h;
        h.choose({first + "/a.csv", second + "/b.csv"});
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(QFile::exists(first + "/briefing_a.txt"));
        QVERIFY(QFile::exists(first + "/briefing_b.txt"));
        QVERIFY(!QFile::exists(second + "/briefing_b.txt"));
    }

    // The work runs off the GUI thread: while a file is in hand the event loop turns, the page
    // repaints and shows which file of how many it is doing, and nothing can be started twice.
    void pageStaysResponsiveWhileWorking() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("busy"));
        QStringList paths;
        for (const char* name : {"week12.csv", "week13.csv", "week14.csv"}) {
            paths << folder + '/' + name;
            testsupport::writeFile(paths.last().toStdString(), (csvRow("h", 14) + "\n").toStdString());
        }
        Harness h;
        h.holdEachFile();
        h.choose(paths);
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);

        QVERIFY(h.page->isWorking());
        verifyOnlyVisible(h, h.ui().chosenSection());
        QVERIFY(!h.ui().makeButton()->isEnabled());
        QVERIFY(!h.ui().backButton()->isEnabled());
        QVERIFY(h.ui().progressBar()->isVisible());
        QVERIFY(h.ui().stopButton()->isEnabled());
        QCOMPARE(buttonText(h.ui().stopButton()), QStringLiteral("Stoppen"));
        QCOMPARE(h.ui().progressLabel()->text(), QStringLiteral("Bezig met 1 van 3: week12.csv"));
        QCOMPARE(h.page->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!QGuiApplication::overrideCursor());  // no application-wide wait cursor

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        QTRY_VERIFY(ticks >= 10);  // the first file is still held
        QVERIFY(h.page->isWorking());
        QVERIFY(!h.page->grab().isNull());

        // Neither a second press nor the way back does anything meanwhile.
        h.page->_on_makeBriefingFiles();
        h.page->_on_ChooseOtherFiles();
        QVERIFY(h.ui().chosenSection()->isVisible());

        h.gate->release();
        QTRY_COMPARE(h.ui().progressLabel()->text(), QStringLiteral("Bezig met 2 van 3: week13.csv"));
        QCOMPARE(h.ui().progressBar()->value(), 100);
        QCOMPARE(h.ui().progressBar()->maximum(), 300);
        h.gate->release(2);
        QTRY_VERIFY(h.ui().finishSection()->isVisible());
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(!h.page->isWorking());
        QCOMPARE(h.page->cursor().shape(), Qt::ArrowCursor);
        for (const char* name : {"week12", "week13", "week14"})
            QVERIFY(QFile::exists(folder + "/briefing_" + name + ".txt"));
    }

    // A reader that tells how far it is moves the bar within the file: a single large file shows
    // more than a busy sign.
    void progressWithinFile_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("maximum");  // before and after the first report
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("one file") << 1 << 100 << 40 << "Bezig met 1 van 1: f0.csv (40 %)";
        QTest::newRow("second of two") << 2 << 200 << 140 << "Bezig met 2 van 2: f1.csv (40 %)";
    }

    void progressWithinFile() {
        QFETCH(int, count);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, label);
        Harness h;
        std::shared_ptr<Gate> gate = h.gate;
        h.page->setGenerator([gate](const std::vector<std::string>& files, const std::string&,
                                    const briefing::RunObserver& observer) {
            briefing::RunDetails details;
            for (std::size_t i = 0; i < files.size(); ++i) {
                observer.onFile(i, files.size(), files[i]);
                for (std::uint64_t done : {0, 100, 399, 400, 401}) observer.onProgress(done, 1000);
                if (i + 1 == files.size()) gate->pass();
            }
            details.message = briefing::kBriefingsCreated;
            details.folder = "/d";
            return details;
        });
        QStringList paths;
        for (int i = 0; i < count; ++i) paths << QStringLiteral("/d/f%1.csv").arg(i);
        h.choose(paths);
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        QCOMPARE(h.ui().progressBar()->maximum(), count == 1 ? 0 : maximum);  // busy until told
        QTRY_COMPARE(h.ui().progressLabel()->text(), label);
        QCOMPARE(h.ui().progressBar()->maximum(), maximum);
        QCOMPARE(h.ui().progressBar()->value(), value);
        h.gate->open();
        QTRY_VERIFY(h.ui().finishSection()->isVisible());
    }

    // "Stoppen" ends the run after the file in hand: that file is written whole, the rest not.
    void stopAfterCurrentFile() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("stop"));
        const QString content = csvRow("h", 14) + "\n" + csvRow("a", 14) + "\n";
        QStringList paths;
        for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
            paths << folder + '/' + name;
            testsupport::writeFile(paths.last().toStdString(), content.toStdString());
        }
        Harness h;
        h.holdEachFile();
        h.page->setFinishInterval(100);
        h.choose(paths);
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        QTest::mouseClick(h.ui().stopButton(), Qt::LeftButton);
        QVERIFY(!h.ui().stopButton()->isEnabled());
        QCOMPARE(h.ui().progressLabel()->text(), QStringLiteral("Stoppen na het huidige bestand…"));
        h.gate->open();

        QTRY_VERIFY(h.ui().finishSection()->isVisible());
        QCOMPARE(h.page->finishMsg(), QStringLiteral("Gestopt na 1 van 3 bestanden"));
        QCOMPARE(h.ui().resultDetailsLabel()->text(),
                 QStringLiteral("Niet gemaakt: b.csv, c.csv.\n1 briefing gemaakt in de map:"));
        QCOMPARE(QString::fromStdString(testsupport::readFile((folder + "/briefing_a.txt").toStdString())),
                 csvRow("h", 14).replace(',', '\t') + "\n" + csvRow("a", 14).replace(',', '\t') + "\n");
        QVERIFY(!QFile::exists(folder + "/briefing_b.txt"));
        QTRY_VERIFY(h.ui().chooseSection()->isVisible());
        QCOMPARE(h.ui().lastRunLabel()->fullText(),
                 "Vorige keer (gestopt): 1 briefing in de map " + QFileInfo(folder).fileName());
    }

    // Quitting while files are written neither crashes nor leaves a briefing file half written:
    // the file in hand is finished, the rest are not started.
    void quitDuringWork_data() {
        QTest::addColumn<bool>("closeWindow");  // else the page is destroyed outright
        QTest::newRow("window closed") << true;
        QTest::newRow("page destroyed") << false;
    }

    void quitDuringWork() {
        QFETCH(bool, closeWindow);
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("quit"));
        QString content = csvRow("h", 14) + "\n";
        for (int row = 0; row < 3000; ++row) content += csvRow("c", 14) + "\n";
        QStringList paths;
        for (int i = 0; i < 8; ++i) {
            paths << folder + QStringLiteral("/file%1.csv").arg(i);
            testsupport::writeFile(paths.last().toStdString(), content.toStdString());
        }
        QString expected = content;
        expected.replace(',', '\t');

        auto* window = new MyApp;
        QPointer<MyApp> watch(window);
        MyHomePage* page = window->homePage();
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        // The second file waits until the stop request arrives, then runs to its end.
        page->setGenerator([](const std::vector<std::string>& files, const std::string&,
                              const briefing::RunObserver& observer) {
            briefing::RunObserver held = observer;
            held.onFile = [&observer](std::size_t index, std::size_t count, const std::string& file) {
                observer.onFile(index, count, file);
                while (index == 1 && !observer.stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            return briefing::SpreadsheetHandler(files.front()).run(files, held);
        });
        window->show();
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        page->_on_makeBriefingFiles();
        QTRY_COMPARE(ui(page).progressLabel()->text(), QStringLiteral("Bezig met 2 van 8: file1.csv"));

        if (closeWindow) {
            window->close();
            QVERIFY(window->isVisible());  // until the file in hand is done
            QTRY_VERIFY(!window->isVisible());
            QVERIFY(!page->isWorking());
            delete window;
        } else {
            delete window;
        }
        QVERIFY(watch.isNull());

        int written = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(!name.startsWith('.'), qPrintable("temporary file left: " + name));
            if (!name.startsWith(QStringLiteral("briefing_"))) continue;
            ++written;
            QCOMPARE(QString::fromStdString(testsupport::readFile((folder + '/' + name).toStdString())), expected);
        }
        QCOMPARE(written, 2);  // the file in hand was finished, the run went no further
    }
};

QTEST_MAIN(RunWindowTest)
#include "test_window_run.moc"
