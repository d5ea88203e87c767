// Choosing files: the choose section, the open-files dialog, drops and files handed over by the desktop.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

class ChooseWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void startState() {
        Harness h;
        verifyOnlyVisible(h, h.ui().chooseSection());
        QCOMPARE(h.ui().chooseTitle()->text(), QStringLiteral("Kies de briefingen"));
        QCOMPARE(buttonText(h.ui().chooseButton()), QStringLiteral("Kies"));
        QVERIFY(h.ui().chooseButton()->isEnabled());
        QCOMPARE(h.page->focusWidget(), h.ui().chooseButton());
        QVERIFY(h.ui().dropHintLabel()->isVisible());
        QVERIFY(!h.ui().lastRunLabel()->isVisible());  // no run yet
        QVERIFY(h.page->spreadsheet().isEmpty());
        QVERIFY(h.page->finishMsg().isEmpty());
        QVERIFY(!h.ui().finishTimer()->isActive());
    }

    // The fixed heights are minimums; a hidden section takes no space.
    void sectionHeightsAndHiddenTakesNoSpace() {
        Harness h;
        QVERIFY(h.ui().chooseSection()->height() >= 80);
        QVERIFY(h.ui().chosenSection()->minimumSizeHint().height() >= 200);
        QVERIFY(h.ui().finishSection()->minimumSizeHint().height() >= 200);
        QVERIFY2(h.page->minimumSizeHint().height() < 200, qPrintable(QString::number(h.page->minimumSizeHint().height())));
        h.choose({QStringLiteral("/x/a.csv")});
        QVERIFY(h.ui().chosenSection()->height() >= 200);
        QVERIFY(h.page->minimumSizeHint().height() < 280);
    }

    void filterForTheDialog() {
        QCOMPARE(spreadsheet_files::filterLabel(), QStringLiteral("Spreadsheets (xlsx, xlsm, ods, csv, tsv)"));
        Harness h;
        h.choose({});
        QCOMPARE(h.filters, QStringList{QStringLiteral(
                                "Spreadsheets (xlsx, xlsm, ods, csv, tsv) (*.xlsx *.xlsm *.ods *.csv *.tsv "
                                "*.XLSX *.XLSM *.ODS *.CSV *.TSV);;Alle bestanden (*)")});
    }

    // The real chooser with Qt's own dialog (the offscreen platform has no native one): the
    // filter is taken, several files come back in order, upper-case extensions included, and the
    // file-type box shows the whole label.
    // Through the second filter, "Alle bestanden", a file of another kind can be picked: it is
    // named in the note, as on a drop.
    void realDialog_data() {
        QTest::addColumn<bool>("allFiles");
        QTest::newRow("spreadsheets") << false;
        QTest::newRow("all files") << true;
    }
    void realDialog() {
        QFETCH(bool, allFiles);
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("a", 14));
        testsupport::writeFile((folder + "/B.XLSX").toStdString(), "x");
        testsupport::writeFile((folder + "/oud.xls").toStdString(), "x");
        MyHomePage page;
        page.show();
        QString filters, typeText;
        int typeWidth = 0, typeTextWidth = -1;
        QRect dialogFrame;
        QString startFolder;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        // Polls until the dialog shows, then fills it in and accepts it.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &page, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            poll.stop();
            filters = dialog->nameFilters().join(";;");
            mode = dialog->fileMode();
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            typeText = types->currentText();
            typeWidth = types->width();
            dialogFrame = dialog->frameGeometry();
            startFolder = dialog->directory().absolutePath();
            typeTextWidth = types->fontMetrics().horizontalAdvance(typeText);
            dialog->setDirectory(folder);
            if (allFiles) dialog->selectNameFilter(spreadsheet_files::allFilesFilter());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(allFiles ? R"("a.csv" "oud.xls")" : R"("a.csv" "B.XLSX")");
            QMetaObject::invokeMethod(dialog, "accept");  // protected in QFileDialog
        });
        poll.start();
        ConsoleCapture console;
        const QString expectedStart = last_folder::startFolder();
        page._on_SelectSpreadsheet();
        QCOMPARE(filters, spreadsheet_files::dialogFilter());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(typeText, spreadsheet_files::filterLabel());
        // Where the screen leaves room for it, the file-type box shows the whole label; on a small
        // screen the dialog keeps within the screen first.
        if (dialogs::roomOnScreen(&page).width() >= 640)
            QVERIFY2(typeWidth > typeTextWidth, qPrintable(QStringLiteral("%1 <= %2").arg(typeWidth).arg(typeTextWidth)));
        const QRect available = page.screen()->availableGeometry();
        QVERIFY2(available.contains(dialogFrame), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                 .arg(dialogFrame.x()).arg(dialogFrame.y())
                                                                 .arg(dialogFrame.width()).arg(dialogFrame.height())
                                                                 .arg(available.width()).arg(available.height())));
        QCOMPARE(startFolder, expectedStart);
        QCOMPARE(spreadsheet_files::allFilesFilter(), QStringLiteral("Alle bestanden (*)"));
        QVERIFY(spreadsheet_files::dialogFilter().endsWith(";;Alle bestanden (*)"));
        QVERIFY(ui(&page).chosenSection()->isVisible());
        if (!allFiles) {
            QCOMPARE(page.spreadsheet(), (QStringList{folder + "/a.csv", folder + "/B.XLSX"}));
            return;
        }
        QCOMPARE(page.spreadsheet(), QStringList{folder + "/a.csv"});
        QCOMPARE(ui(&page).dropNoteLabel()->text(),
                 QStringLiteral("Niet toegevoegd: oud.xls is in het oude Excel-formaat. Sla het in uw "
                                "spreadsheetprogramma op als .xlsx."));
    }

    // The dialog starts in the folder last chosen from, across starts of the page; before any
    // choice, or once that folder is gone, in the user's Documents folder.
    void rememberedFolder() {
        QSettings().clear();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QFileInfo(documents).isDir());
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        {
            Harness h;
            h.choose({});
            h.choose({folder + "/a.csv"});
            QCOMPARE(h.startFolders, (QStringList{documents, documents}));
        }
        QSettings().sync();
        QSettings stored(QSettings().fileName(), QSettings::IniFormat);
        QVERIFY2(stored.fileName().startsWith(QDir::tempPath()), qPrintable(stored.fileName()));
        QCOMPARE(stored.value("dialog/lastFolder").toString(), folder);
        {
            Harness h;
            h.choose({});
            QCOMPARE(h.startFolders, QStringList{folder});
        }
        QVERIFY(QDir(folder).removeRecursively());
        {
            Harness h;
            h.choose({});
            QCOMPARE(h.startFolders, QStringList{documents});
        }
    }

    void cancelChangesNothing() {
        Harness h;
        ConsoleCapture console;
        h.choose({});
        QCOMPARE(h.filters.size(), 1);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.page->spreadsheet().isEmpty());
        QCOMPARE(console.text(), std::string());
    }

    void choosingTwoFiles() {
        Harness h;
        ConsoleCapture console;
        h.choose({QStringLiteral("/a.csv"), QStringLiteral("/b.csv")});
        verifyOnlyVisible(h, h.ui().chosenSection());
        QCOMPARE(h.page->spreadsheet(), (QStringList{QStringLiteral("/a.csv"), QStringLiteral("/b.csv")}));
        QCOMPARE(h.ui().chosenTitle()->text(), QStringLiteral("gekozen briefingen:"));
        QCOMPARE(listTexts(h.ui().fileList()), (QStringList{"File: '/a.csv'", "File: '/b.csv'"}));
        QVERIFY(h.ui().fileCountLabel()->text().startsWith(QStringLiteral("2 bestanden")));
        QCOMPARE(buttonText(h.ui().makeButton()), QStringLiteral("maak de upload files"));
        QVERIFY(h.ui().makeButton()->isEnabled());
        QCOMPARE(h.page->focusWidget(), h.ui().makeButton());
        QVERIFY(!h.ui().progressBar()->isVisible());
        QVERIFY(h.ui().backButton()->isVisible());
        QCOMPARE(console.text(), std::string("[File: '/a.csv', File: '/b.csv']\n"));

        h.nextChoice = {QStringLiteral("/c.csv")};  // as Ctrl+O does from here; see keyboard()
        h.page->_on_SelectSpreadsheet();
        QVERIFY(h.ui().fileCountLabel()->text().startsWith(QStringLiteral("1 bestand")));
    }

    void pageGoneWhileDialogOpen() {
        auto* page = new MyHomePage;
        QPointer<MyHomePage> watch(page);
        page->setChooser([page](QWidget*, const QString&, const QString&) {
            delete page;
            return QStringList{QStringLiteral("/a.csv")};
        });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        QVERIFY(watch.isNull());
        QCOMPARE(console.text(), std::string("[File: '/a.csv']\n"));
    }

    // A drop remembers its folder for the next dialog, a new drag clears the last drop's note,
    // and a name typed into the dialog with another extension is named at once, as on a drop.
    void smallThingsOfChoosing() {
        QSettings().clear();
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(folder + "/a.csv")});
        QDragEnterEvent entering(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &entering);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/a.csv"});
        h.page->_on_ChooseOtherFiles();
        h.choose({});
        QCOMPARE(h.startFolders.last(), folder);

        h.choose({folder + "/oud.xls", folder + "/a.csv"});
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/a.csv"});
        QCOMPARE(h.ui().dropNoteLabel()->text(),
                 QStringLiteral("Niet toegevoegd: oud.xls is in het oude Excel-formaat. Sla het in uw "
                                "spreadsheetprogramma op als .xlsx."));
        QVERIFY(h.ui().dropNoteLabel()->isVisible());
        h.page->_on_ChooseOtherFiles();
        h.choose({folder + "/oud.xls"});
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.ui().chooseNoteLabel()->isVisible());

        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(folder + "/a.csv")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QVERIFY(!h.ui().chooseNoteLabel()->isVisible());
        QDragLeaveEvent leave;
        QApplication::sendEvent(h.page.get(), &leave);
    }

    void dragAndDrop_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("lit");  // the page shows that it will take the files
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("note");
        QTest::newRow("two csv") << QStringList{"/d/a.csv", "/d/b.tsv"} << true << true
                                 << QStringList{"/d/a.csv", "/d/b.tsv"} << QString();
        QTest::newRow("upper case") << QStringList{"/d/Rapport.XLSX", "/d/x.Ods"} << true << true
                                    << QStringList{"/d/Rapport.XLSX", "/d/x.Ods"} << QString();
        QTest::newRow("others left out")
            << QStringList{"/d/a.txt", "/d/b.xlsm", "/d/c.xls"} << true << true << QStringList{"/d/b.xlsm"}
            << "Niet toegevoegd, want geen spreadsheet: a.txt\n"
               "Niet toegevoegd: c.xls is in het oude Excel-formaat. Sla het in uw spreadsheetprogramma op als .xlsx.";
        // Every file refused: the drop is still taken, so that the note can say why.
        QTest::newRow("nothing supported") << QStringList{"/d/a.txt", "/d/noext"} << true << false << QStringList{}
                                           << "Niet toegevoegd, want geen spreadsheet: a.txt, noext";
        QTest::newRow("only old Excel") << QStringList{"/d/x.xls", "/d/y.XLS"} << true << false << QStringList{}
                                        << "Niet toegevoegd: x.xls, y.XLS zijn in het oude Excel-formaat. Sla ze "
                                           "in uw spreadsheetprogramma op als .xlsx.";
        QTest::newRow("extension only in the folder") << QStringList{"/d.csv/notes", "/e.ods/f."} << true << false
                                                      << QStringList{}
                                                      << "Niet toegevoegd, want geen spreadsheet: notes, f.";
        QTest::newRow("no files") << QStringList{} << false << false << QStringList{} << QString();
    }

    void dragAndDrop() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(bool, lit);
        QFETCH(QStringList, chosen);
        QFETCH(QString, note);
        Harness h;
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : dropped) urls << QUrl::fromLocalFile(path);
        if (!urls.isEmpty()) mime.setUrls(urls);
        else mime.setText(QStringLiteral("just text"));

        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(h.ui().isDropTarget(), lit);
        QCOMPARE(h.ui().dropHintLabel()->text(), lit ? QStringLiteral("Laat los om deze spreadsheets te kiezen")
                                                      : QStringLiteral("of sleep spreadsheets naar dit venster"));
        QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDragLeaveEvent leave;
        QApplication::sendEvent(h.page.get(), &leave);
        QVERIFY(!h.ui().isDropTarget());
        QApplication::sendEvent(h.page.get(), &enter);

        ConsoleCapture console;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QVERIFY(!h.ui().isDropTarget());
        if (!chosen.isEmpty()) {
            verifyOnlyVisible(h, h.ui().chosenSection());
            QCOMPARE(h.page->spreadsheet(), chosen);
            QStringList references;
            for (const QString& path : chosen) references << "File: '" + path + "'";
            QCOMPARE(QString::fromStdString(console.text()), '[' + references.join(", ") + "]\n");
            QCOMPARE(h.ui().dropNoteLabel()->text(), note);
            QCOMPARE(h.ui().dropNoteLabel()->isVisible(), !note.isEmpty());
        } else {
            verifyOnlyVisible(h, h.ui().chooseSection());
            QVERIFY(h.page->spreadsheet().isEmpty());
            QCOMPARE(console.text(), std::string());
            QCOMPARE(h.ui().chooseNoteLabel()->text(), note);
            QCOMPARE(h.ui().chooseNoteLabel()->isVisible(), !note.isEmpty());
        }
    }

    // A drop onto the chosen list replaces it; while files are being written, drops are refused.
    void dropOnChosenSection() {
        Harness h;
        h.choose({QStringLiteral("/d/first.csv")});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/other.csv")), QUrl::fromLocalFile("/d/notes.txt")});
        ConsoleCapture console;
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(h.page->spreadsheet(), QStringList{QStringLiteral("/d/other.csv")});
        QCOMPARE(h.ui().dropNoteLabel()->text(), QStringLiteral("Niet toegevoegd, want geen spreadsheet: notes.txt"));
        // A choice from the dialog clears the note.
        const QString folder = folderWith(QStringLiteral("w.csv"), csvRow("h", 14));
        h.nextChoice = {folder + "/w.csv"};
        h.page->_on_SelectSpreadsheet();
        QVERIFY(h.ui().dropNoteLabel()->text().isEmpty());

        h.holdEachFile();
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        QVERIFY(h.page->isWorking());
        QDragEnterEvent busy(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &busy);
        QVERIFY(!busy.isAccepted());
        QDropEvent late(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &late);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/w.csv"});
        h.gate->open();
        QTRY_VERIFY(!h.page->isWorking());
    }

    // Spreadsheets opened from the file manager fill the list as a drop does: from the command
    // line, from the platform's open event, and handed over by a second start.
    void filesFromTheFileManager() {
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        testsupport::writeFile((folder + "/b.ods").toStdString(), "x");
        const QString current = QDir::currentPath();
        const auto back = qScopeGuard([current] { QDir::setCurrent(current); });
        QDir::setCurrent(folder);
        QCOMPARE(FileHandOver::filesFromArguments({"briefing-generator", "a.csv", folder + "/b.ods"}),
                 (QStringList{folder + "/a.csv", folder + "/b.ods"}));

        MyApp window;
        window.show();
        ConsoleCapture console;
        window.openFiles({folder + "/a.csv", folder + "/notes.txt", folder + "/a.csv"});
        MyHomePage* page = window.homePage();
        QVERIFY(page->showChosen());
        QCOMPARE(page->spreadsheet(), QStringList{folder + "/a.csv"});
        QCOMPARE(ui(page).dropNoteLabel()->text(), QStringLiteral("Niet toegevoegd, want geen spreadsheet: notes.txt"));

        // Opened one at a time while the list is on screen, files join it, each listed once.
        QFileOpenEvent first(folder + "/b.ods");
        QFileOpenEvent second(folder + "/a.csv");
        QApplication::sendEvent(qApp, &first);
        QApplication::sendEvent(qApp, &second);
        QTRY_COMPARE(page->spreadsheet(), (QStringList{folder + "/a.csv", folder + "/b.ods"}));
        window.openFiles({folder + "/c.csv"});
        QCOMPARE(page->spreadsheet(), (QStringList{folder + "/a.csv", folder + "/b.ods", folder + "/c.csv"}));
        // From the choose section they make a new list, as the dialog does from either section.
        page->_on_ChooseOtherFiles();
        window.openFiles({folder + "/b.ods"});
        QCOMPARE(page->spreadsheet(), QStringList{folder + "/b.ods"});
        page->setChooser([folder](QWidget*, const QString&, const QString&) { return QStringList{folder + "/a.csv"}; });
        page->_on_SelectSpreadsheet();
        QCOMPARE(page->spreadsheet(), QStringList{folder + "/a.csv"});

        // A second start hands its paths over; a name left by a crashed window is taken over.
        const QString name = QString::fromStdString(testsupport::makeTempFolder("socket")) + "/window.socket";
        testsupport::writeFile(name.toStdString(), "");  // left behind
        QVERIFY(!FileHandOver::handOver(name, {folder + "/a.csv"}));
        FileHandOver server(name);
        QVERIFY(server.isListening());
        QSignalSpy received(&server, &FileHandOver::filesReceived);
        QVERIFY(handOverFromAnotherStart(name, {folder + "/a.csv", folder + "/b.ods"}));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), (QStringList{folder + "/a.csv", folder + "/b.ods"}));
    }

    // Closed during a run, the window takes no more files: a start that hands one over then is
    // told no and opens its own window. A file it took before the close waited for the run's
    // end; the window stays to show it instead of closing over it.
    void fileOpenedWhileClosing_data() {
        QTest::addColumn<bool>("handedBeforeClose");
        QTest::newRow("opened after the close") << false;
        QTest::newRow("opened before the close") << true;
    }
    void fileOpenedWhileClosing() {
        QFETCH(bool, handedBeforeClose);
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        const QString late = folder + "/late.csv";
        testsupport::writeFile(late.toStdString(), csvRow("h", 14).toStdString());
        const QString name = QString::fromStdString(testsupport::makeTempFolder("socket")) + "/window.socket";

        auto gate = std::make_shared<Gate>();
        auto window = std::make_unique<MyApp>();
        FileHandOver server(name);
        window->takeFilesFrom(&server);
        MyHomePage* page = window->homePage();
        page->setGenerator(handlerWithPause([gate] { gate->pass(); }));
        page->setFinishInterval(60000);
        window->show();
        window->openFiles({folder + "/a.csv"});
        QTest::mouseClick(ui(page).makeButton(), Qt::LeftButton);
        QVERIFY(page->isWorking());
        QPointer<MyApp> alive(window.get());

        if (handedBeforeClose) {
            QVERIFY(handOverFromAnotherStart(name, {late}));
            QVERIFY(page->hasWaitingFiles());
        }
        window->close();
        QVERIFY(page->isWorking());  // stopping after the file in hand
        const bool taken = handOverFromAnotherStart(name, {late});
        QVERIFY(!taken);  // this start opens a window of its own with it...
        FileHandOver second(name);
        QVERIFY(second.isListening());  // ...on the name the closing window gave up
        gate->open();
        QTRY_VERIFY(!page->isWorking());
        if (handedBeforeClose) {
            QVERIFY(window->isVisible());
            QTRY_COMPARE(page->spreadsheet(), QStringList{late});
            QVERIFY(page->showChosen());
        } else {
            QTRY_VERIFY(!window->isVisible());
            QVERIFY(!page->hasWaitingFiles());
        }
    }
};

QTEST_MAIN(ChooseWindowTest)
#include "test_window_choose.moc"
