// The chosen list: its rows, the pre-check's marks, removing files, focus and selection.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

#include <functional>

namespace {

// A context menu runs its own event loop: `poll` looks for it every 20 ms, lets `act` choose from
// it once it shows, and closes it.
void whenMenuOpens(QTimer& poll, QObject* context, std::function<void(QMenu*)> act) {
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, context, [&poll, act = std::move(act)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll.stop();
        act(menu);
        menu->close();
    });
    poll.start();
}

}  // namespace

class ListWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    // A long path and many files: a real list that scrolls, paths shortened in the middle with
    // the whole path in the tooltip, and a window that does not widen for them.
    void longPathAndManyFiles() {
        MyApp window;
        window.show();
        MyHomePage* page = window.homePage();
        const int minimumWidth = window.minimumSizeHint().width();
        const QString longPath = "/home/anna/" + QString("heel lange mapnaam/").repeated(20) + "week 13.xlsx";
        QStringList paths{longPath};
        for (int i = 1; i < 30; ++i) paths << QStringLiteral("/home/anna/Documents/briefingen/week %1.csv").arg(i);
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();

        QVERIFY(ui(page).chosenSection()->isVisible());
        QCOMPARE(ui(page).fileList()->count(), 30);
        QCOMPARE(ui(page).fileList()->item(0)->text(), "File: '" + longPath + "'");
        QCOMPARE(ui(page).fileList()->item(0)->toolTip().section('\n', 0, 0), longPath);
        QCOMPARE(ui(page).fileList()->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(ui(page).fileList()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(ui(page).fileCountLabel()->text().startsWith(QStringLiteral("30 bestanden")));
        QVERIFY2(window.minimumSizeHint().width() <= minimumWidth,
                 qPrintable(QStringLiteral("%1 > %2").arg(window.minimumSizeHint().width()).arg(minimumWidth)));
        QVERIFY(window.width() <= 640);
        // The make button stays in view below the list.
        QVERIFY(ui(page).makeButton()->isVisible());
        const QPoint buttonBottom = ui(page).makeButton()->mapTo(&window, QPoint(0, ui(page).makeButton()->height()));
        QVERIFY(buttonBottom.y() <= window.height());

        // A taller window gives the list the height.
        const int listHeight = ui(page).fileList()->height();
        window.resize(640, 820);
        QTRY_VERIFY(ui(page).fileList()->height() > listHeight + 300);
    }

    // Taking files out one by one: the list follows, and the last one out leads back to choosing.
    // Nothing can be taken out while a run works on the list.
    void removeFiles() {
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.choose({QStringLiteral("/d/a.csv"), QStringLiteral("/d/b.csv")});
        ChosenFileList* list = h.ui().fileList();
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(h.page->spreadsheet(), QStringList{QStringLiteral("/d/a.csv")});
        QCOMPARE(QApplication::focusWidget(), list);
        // The context menu does the same.
        QTimer poll;
        whenMenuOpens(poll, h.page.get(), [](QMenu* menu) {
            QCOMPARE(menu->actions().size(), 2);
            QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Voorbeeld bekijken"));
            QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Uit de lijst halen"));
            menu->actions()[1]->trigger();
        });
        const QPoint onRow = list->visualItemRect(list->item(0)).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, list->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.page->spreadsheet().isEmpty());

        const QString folder = folderWith(QStringLiteral("w.csv"), csvRow("h", 14));
        h.choose({folder + "/w.csv", folder + "/w.csv"});
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/w.csv"});
        h.holdEachFile();
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        list->setCurrentRow(0);
        emit list->removeRequested(0);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/w.csv"});
        h.gate->open();
        QTRY_VERIFY(!h.page->isWorking());
    }

    // One file chosen twice, or dropped twice, is listed and made once.
    void sameFileTwice() {
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        testsupport::writeFile((folder + "/b.csv").toStdString(), csvRow("h", 14).toStdString());
        Harness h;
        h.page->setFinishInterval(50);
        ConsoleCapture console;
        h.choose({folder + "/a.csv", folder + "/b.csv", folder + "/./a.csv"});
        QCOMPARE(h.page->spreadsheet(), (QStringList{folder + "/a.csv", folder + "/b.csv"}));
        QCOMPARE(h.ui().fileList()->count(), 2);
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(h.warnings.isEmpty());

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder + "/b.csv"), QUrl::fromLocalFile(folder + "/b.csv")});
        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 5000);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/b.csv"});
    }

    // Tab walks the chosen section's controls, each one visible; after a Delete the next file is
    // selected in full, so a second Delete takes out what the user sees; Enter in the list makes.
    void focusAndSelectionInTheList() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("tabs"));
        QStringList paths;
        for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
            paths << folder + '/' + name;
            testsupport::writeFile(paths.last().toStdString(), (csvRow("h", 14) + "\n").toStdString());
        }
        MyApp window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MyHomePage* page = window.homePage();
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        QCOMPARE(QApplication::focusWidget(), ui(page).makeButton());
        const QList<QWidget*> stops{ui(page).backButton(), ui(page).fileList(), ui(page).makeButton()};
        for (QWidget* expected : stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
            QVERIFY(expected->isVisible());
        }

        ChosenFileList* list = ui(page).fileList();
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(page->spreadsheet(), (QStringList{paths[1], paths[2]}));
        QVERIFY(list->item(0)->isSelected());
        // A row that is only current, not selected, is not taken out.
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(page->spreadsheet().size(), 2);

        page->setFinishInterval(60000);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(page->isWorking() || page->showFinish());
        QTRY_VERIFY(page->showFinish());
        QCOMPARE(page->finishMsg(), kCreated);
    }

    // After the warning the list has the focus and the marked row is selected and in sight, also
    // deep down a long list in a small window: Delete takes it out at once, as the warning says.
    void markedRowInSightAfterWarning() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("sight"));
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            paths << folder + QStringLiteral("/week %1.csv").arg(i, 2, 10, QLatin1Char('0'));
            testsupport::writeFile(paths.last().toStdString(), (csvRow("h", 14) + "\n").toStdString());
        }
        testsupport::writeFile(paths[36].toStdString(), "ab\"c,d\n");
        Harness h;
        h.page->resize(640, 360);
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.choose(paths);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Invalid row!"));
        QVERIFY(h.make());
        ChosenFileList* list = h.ui().fileList();
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentRow(), 36);
        QVERIFY(list->item(36)->isSelected());
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(36))));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(h.page->spreadsheet().size(), 39);
        QVERIFY(!h.page->spreadsheet().contains(paths[36]));
    }

    // A double-click on a row opens the first lines of its briefing, cell by cell as they will be
    // written (dates and times as text, "[LF]" for a line break), read in the background; nothing
    // is written. A sheet that breaks the column rule says which cells, a damaged one what is wrong.
    void previewOfTheBriefing() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("preview"));
        const QString workbook = folder + "/libreoffice_briefing.xlsx";
        QVERIFY(QFile::copy(QStringLiteral(APP_LIBRARY_FIXTURES "/xlsx/libreoffice_briefing.xlsx"), workbook));
        testsupport::writeFile((folder + "/breed.csv").toStdString(),
                               (csvRow("h", 14) + "\n" + csvRow("r", 14) + ",zie mail\n").toStdString());
        const std::string whole = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        testsupport::writeFile((folder + "/kapot.xlsx").toStdString(), whole.substr(0, whole.size() / 2));
        // What a run writes, elsewhere.
        const QString out = QString::fromStdString(testsupport::makeTempFolder("preview-out"));
        briefing::SpreadsheetHandler(workbook.toStdString(), out.toStdString()).run({workbook.toStdString()});
        QFile written(out + "/briefing_libreoffice_briefing.txt");
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);

        Harness h;
        h.choose({workbook, folder + "/breed.csv", folder + "/kapot.xlsx"});
        ChosenFileList* list = h.ui().fileList();
        const auto open = [&](int row) -> PreviewDialog* {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);  // the press a double-click follows
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            PreviewDialog* preview = nullptr;
            for (PreviewDialog* shown : h.page->findChildren<PreviewDialog*>())
                if (shown->path() == h.page->spreadsheet()[row]) preview = shown;
            if (preview == nullptr || !QTest::qWaitFor([preview] { return preview->isRead(); }, 10000)) return nullptr;
            return preview;
        };

        PreviewDialog* preview = open(0);
        QVERIFY(preview != nullptr);
        QTableWidget* table = preview->table();
        QCOMPARE(table->rowCount(), lines.size());
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList cells = lines[r].split('\t');
            QCOMPARE(table->columnCount(), cells.size());
            for (int c = 0; c < cells.size(); ++c) QCOMPARE(table->item(r, c)->text(), cells[c]);
        }
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Datum"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("2023-06-23T00:00:00.000"));
        QCOMPARE(table->item(1, 4)->text(), QStringLiteral("Eerste regel[LF]tweede regel"));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(preview->note()->text(), QStringLiteral("Zo komen alle 4 regels in briefing_libreoffice_briefing.txt, de "
                                                         "kopregel eerst. Er is nog niets geschreven."));
        preview->close();

        preview = open(1);
        QVERIFY(preview != nullptr);
        QVERIFY2(preview->note()->text().contains("dit blad heeft er 15: O2 'zie mail' staat buiten de 14 kolommen."),
                 qPrintable(preview->note()->text()));
        QCOMPARE(preview->table()->item(1, 14)->text(), QStringLiteral("zie mail"));

        preview = open(2);
        QVERIFY(preview != nullptr);
        QVERIFY(!preview->table()->isVisible());
        QVERIFY2(preview->note()->text().contains("kapot.xlsx"), qPrintable(preview->note()->text()));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);  // nothing written by looking
    }

    // The count line says only what there is: no "geen klaar".
    void countLine() {
        const struct {
            int files, ready, problems;
            const char* line;
        } cases[] = {
            {0, 0, 0, "0 bestanden"},
            {1, 1, 0, "1 bestand, klaar om te maken"},
            {3, 3, 0, "3 bestanden, alle klaar om te maken"},
            {2, 0, 0, "2 bestanden, worden gecontroleerd…"},
            {1, 0, 1, "1 bestand met een probleem"},
            {2, 0, 2, "2 bestanden, allebei met een probleem"},
            {4, 0, 4, "4 bestanden, alle met een probleem"},
            {3, 0, 1, "3 bestanden: 1 met een probleem, 2 worden nog gecontroleerd"},
            {6, 3, 3, "6 bestanden: 3 klaar, 3 met een probleem"},
            {5, 2, 0, "5 bestanden: 2 klaar, 3 worden nog gecontroleerd"},
        };
        for (const auto& c : cases)
            QCOMPARE(check_texts::countLine(c.files, c.ready, c.problems), QString::fromUtf8(c.line));
    }

    // From the keyboard, the menu key opens the current row's menu, whose first entry is the preview.
    void previewFromTheKeyboard() {
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        testsupport::writeFile((folder + "/b.csv").toStdString(), csvRow("b", 14).toStdString());
        Harness h;
        h.choose({folder + "/a.csv", folder + "/b.csv"});
        ChosenFileList* list = h.ui().fileList();
        list->setFocus();
        list->setCurrentRow(1);
        QTimer poll;
        whenMenuOpens(poll, h.page.get(), [](QMenu* menu) { menu->actions().first()->trigger(); });
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), list->viewport()->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(list->viewport(), &menuKey);
        QTRY_COMPARE(h.page->findChildren<PreviewDialog*>().size(), 1);
        PreviewDialog* preview = h.page->findChild<PreviewDialog*>();
        QCOMPARE(preview->path(), folder + "/b.csv");
        QTRY_VERIFY(preview->isRead());
        QCOMPARE(preview->table()->item(0, 0)->text(), QStringLiteral("b1"));
    }

    // A marked row's icon fits in the row, also where the first row has none (compact rows).
    void iconsFitTheRows() {
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        testsupport::writeFile((folder + "/b.csv").toStdString(), csvRow("b", 15).toStdString());
        testsupport::writeFile((folder + "/c.csv").toStdString(), csvRow("c", 15).toStdString());
        Harness h;
        h.choose({folder + "/a.csv", folder + "/b.csv", folder + "/c.csv"});
        ChosenFileList* list = h.ui().fileList();
        QTRY_COMPARE(list->markedFiles().size(), 2);
        QVERIFY(list->item(0)->icon().isNull());
        const QRect second = list->visualItemRect(list->item(1));
        QVERIFY2(list->iconSize().height() <= second.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(list->iconSize().height()).arg(second.height())));
        QVERIFY(!second.intersects(list->visualItemRect(list->item(2))));
    }

    // A long path gives way in its folder, from the start; the file name stays whole while the row
    // holds it, and the text keeps its form "File: '…'".
    void rowTextKeepsTheName_data() {
        QTest::addColumn<QString>("widthOf");  // the row is as wide as this text
        QTest::addColumn<QString>("ending");   // what the shortened row ends with
        const QString path = QStringLiteral("/home/anna/Documenten/klanten/Bakkerij Jansen/week 12.xlsx");
        QTest::newRow("fits") << "File: '" + path + "'" << "File: '" + path + "'";
        QTest::newRow("folder gives way") << QStringLiteral("File: '…/Bakkerij Jansen/week 12.xlsx'")
                                          << QStringLiteral("/Bakkerij Jansen/week 12.xlsx'");
        QTest::newRow("only the name") << QStringLiteral("File: '……week 12.xlsx'") << QStringLiteral("week 12.xlsx'");
        QTest::newRow("not even the name") << QStringLiteral("File: 'week") << QStringLiteral("'");
    }
    void rowTextKeepsTheName() {
        QFETCH(QString, widthOf);
        QFETCH(QString, ending);
        const QString path = QStringLiteral("/home/anna/Documenten/klanten/Bakkerij Jansen/week 12.xlsx");
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(widthOf);
        const QString text = ChosenFileList::rowText(path, metrics, width);
        QVERIFY2(text.endsWith(ending), qPrintable(text));
        QVERIFY2(text.startsWith("File: '") || !text.contains("week 12"), qPrintable(text));
        QVERIFY2(metrics.horizontalAdvance(text) <= width, qPrintable(text));
        if (ending != "File: '" + path + "'" && ending != "'") QVERIFY2(text.startsWith(QStringLiteral("File: '…")), qPrintable(text));
    }

    // Files the check found wrong leave the list in one step, offered beside the count line and
    // again in the warning when making stops at one of them; the rest is then made as usual.
    void removeMarkedInOneStep_data() {
        QTest::addColumn<bool>("fromWarning");
        QTest::newRow("beside the count line") << false;
        QTest::newRow("in the warning") << true;
    }
    void removeMarkedInOneStep() {
        QFETCH(bool, fromWarning);
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("marked"));
        const auto write = [&folder](const QString& name, const std::string& bytes) {
            testsupport::writeFile((folder + '/' + name).toStdString(), bytes);
            return folder + '/' + name;
        };
        const std::string whole = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        const std::string good = testsupport::csvRow("h", 14) + "\n";
        const QStringList paths{write("a.csv", good), write("kapot.xlsx", whole.substr(0, whole.size() / 2)),
                                write("b.csv", good), write("breed.csv", testsupport::csvRow("b", 15) + "\n"),
                                write("regel.csv", good + "ab\"c,d\n"), write("c.csv", good)};
        Harness h;
        h.choose(paths);
        QPushButton* offer = h.ui().removeMarkedButton();
        QTRY_VERIFY(offer->isVisible());
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("6 bestanden: 3 klaar, 3 met een probleem"));
        QCOMPARE(buttonText(offer), QStringLiteral("Haal de 3 gemarkeerde bestanden uit de lijst"));
        QCOMPARE(h.ui().fileList()->markedFiles(), (QStringList{paths[1], paths[3], paths[4]}));

        if (fromWarning) {
            h.nextAnswer = WarningAnswer::RemoveMarked;
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("kapot.xlsx"));
            QVERIFY(h.make());
            QCOMPARE(h.warnings.size(), 1);
            QCOMPARE(h.warnings[0].removeMarked, QStringLiteral("Haal de 3 gemarkeerde bestanden uit de lijst"));
            QVERIFY(h.warnings[0].text.endsWith("Haal de 3 gemarkeerde bestanden uit de lijst om de andere te maken."));
        } else {
            QTest::mouseClick(offer, Qt::LeftButton);
        }
        QCOMPARE(h.page->spreadsheet(), (QStringList{paths[0], paths[2], paths[5]}));
        QVERIFY(!offer->isVisible());
        QCOMPARE(QApplication::focusWidget(), h.ui().fileList());
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kCreated);
    }

    // Not offered where it would empty the list, nor while a run goes.
    void removeMarkedNotOffered() {
        const QString folder = folderWith(QStringLiteral("breed.csv"), csvRow("b", 15));
        testsupport::writeFile((folder + "/a.csv").toStdString(), csvRow("h", 14).toStdString());
        Harness h;
        h.choose({folder + "/breed.csv"});
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("1 bestand met een probleem"));
        QVERIFY(!h.ui().removeMarkedButton()->isVisible());
        h.choose({});  // nothing changes
        h.ui().backButton()->click();
        h.choose({folder + "/breed.csv", folder + "/a.csv"});
        QTRY_VERIFY(h.ui().removeMarkedButton()->isVisible());
        QCOMPARE(buttonText(h.ui().removeMarkedButton()), QStringLiteral("Haal het gemarkeerde bestand uit de lijst"));
        h.holdEachFile();
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        QVERIFY(!h.ui().removeMarkedButton()->isVisible());
        h.gate->open();
        QTRY_VERIFY(!h.page->isWorking());
    }

    // What the check finds in each chosen file shows at its row before anything is made, and
    // the count line says how many are ready.
    void preCheckMarks() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("check"));
        const auto write = [&folder](const QString& name, const std::string& bytes) {
            testsupport::writeFile((folder + '/' + name).toStdString(), bytes);
            return folder + '/' + name;
        };
        // A header and 1,204 rows of briefings: the count is of the briefings.
        std::string goodRows = testsupport::csvRow("h", 14) + "\n";
        for (int i = 0; i < 1204; ++i) goodRows += testsupport::csvRow("g", 14) + "\n";
        const std::string whole = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        // A workbook encrypted with a password of its own, not the default one that opens without asking.
        const std::string encrypted =
            testsupport::readFile(std::string(APP_LIBRARY_FIXTURES) + "/xlsx/encrypted_real_password.xlsx");
        const QStringList paths{
            write("goed.csv", goodRows),
            write("breed.csv", testsupport::csvRow("b", 15) + "\n"),
            write("kapot.xlsx", whole.substr(0, whole.size() / 2)),
            write("geheim.xlsx", encrypted),
            write("regel.csv", testsupport::csvRow("h", 14) + "\n" + testsupport::csvRow("r", 14) + "\n" +
                                   "ab\"c,d\n"),
        };
        Harness h;
        h.page->setFinishInterval(50);
        h.choose(paths);
        ChosenFileList* list = h.ui().fileList();
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("5 bestanden: 1 klaar, 4 met een probleem"));
        const struct {
            int row;
            const char* text;
            bool problem;
        } expected[] = {{0, "14 kolommen · 1.204 rijen", false},
                        {1, "15 kolommen", true},
                        {2, "beschadigd", true},
                        {3, "met wachtwoord", true},
                        {4, "regel 3 onleesbaar", true}};
        for (const auto& e : expected) {
            const FileStatus status = list->status(paths[e.row]);
            QCOMPARE(status.text, QString::fromUtf8(e.text));
            QCOMPARE(status.problem, e.problem);
            QCOMPARE(list->item(e.row)->data(ChosenFileList::kStatusRole).toString(), QString::fromUtf8(e.text));
            QCOMPARE(list->item(e.row)->icon().isNull(), !e.problem);
            QVERIFY2(list->item(e.row)->toolTip().contains(QString::fromUtf8(e.text)),
                     qPrintable(list->item(e.row)->toolTip()));
        }
        QVERIFY2(list->status(paths[1]).reason.startsWith("15 kolommen: O1 'b15' staat buiten de 14 kolommen. Er zijn 14 "
                                                          "kolommen nodig"),
                 qPrintable(list->status(paths[1]).reason));
        QVERIFY2(list->status(paths[2]).reason.contains("beschadigd of onvolledig"), qPrintable(list->status(paths[2]).reason));
        QVERIFY2(list->status(paths[3]).reason.contains("wachtwoord"), qPrintable(list->status(paths[3]).reason));
        // Nothing was written by looking; the make flow stays: in order, stopping at the column rule.
        QVERIFY(!QFile::exists(folder + "/briefing_goed.txt"));
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kColumns);
        QVERIFY(QFile::exists(folder + "/briefing_goed.txt"));

        // Taking the wrong ones out leaves a list that is all ready; what was learned is kept.
        h.page->_on_ChooseOtherFiles();
        QTRY_VERIFY(h.ui().chooseSection()->isVisible());
        h.choose({paths[0], paths[1]});
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("2 bestanden: 1 klaar, 1 met een probleem"));
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("1 bestand, klaar om te maken"));
    }

    // Before anything is read the check marks what fails a run whatever the files hold: a
    // second file writing the same briefing as an earlier one, and a briefing that cannot be
    // written (a folder in its way, a folder that is gone).
    void preCheckOfTheList() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("clash"));
        const std::string good = testsupport::csvRow("h", 14) + "\n";
        QStringList paths;
        for (const char* name : {"week 12.csv", "week 12.tsv", "plan.csv", "vast.csv"}) {
            paths << folder + '/' + name;
            testsupport::writeFile(paths.last().toStdString(), good);
        }
        QVERIFY(QDir(folder).mkdir("briefing_vast.txt"));
        Harness h;
        h.choose(paths);
        ChosenFileList* list = h.ui().fileList();
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("4 bestanden: 2 klaar, 2 met een probleem"));
        QCOMPARE(list->markedFiles(), (QStringList{paths[1], paths[3]}));
        QCOMPARE(list->status(paths[1]).text, QStringLiteral("zelfde briefing"));
        QCOMPARE(list->status(paths[1]).reason,
                 QStringLiteral("Zou net als week 12.csv het bestand briefing_week 12.txt schrijven, zodat de ene "
                                "briefing de andere vervangt. Haal een van beide uit de lijst, of geef ze verschillende "
                                "namen."));
        QCOMPARE(list->status(paths[3]).text, QStringLiteral("niet te schrijven"));
        QVERIFY2(list->status(paths[3]).reason.startsWith("De briefing van vast.csv kan niet geschreven worden"),
                 qPrintable(list->status(paths[3]).reason));
        QCOMPARE(list->status(paths[0]).text, QStringLiteral("14 kolommen · geen rijen"));

        // The folder in the way goes: the mark goes at the next look, as when the user comes back
        // to the window.
        QVERIFY(QDir(folder).rmdir("briefing_vast.txt"));
        h.ui().removeMarkedButton()->click();
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("2 bestanden, allebei klaar om te maken"));

        // A folder that is gone: the files say they are gone once read, not that the folder is.
        h.page->_on_ChooseOtherFiles();
        h.choose({"/niet/hier/a.csv"});
        QCOMPARE(h.ui().fileList()->status("/niet/hier/a.csv").text, QStringLiteral("niet te schrijven"));
        QTRY_COMPARE(h.ui().fileList()->status("/niet/hier/a.csv").text, QStringLiteral("bestaat niet meer"));
    }

    // A file changed, renamed or removed after its check is checked again, without a new choice.
    void changedAfterItsCheck() {
        const QString folder = folderWith(QStringLiteral("plan.csv"), csvRow("h", 14) + "\n" + csvRow("r", 14) + "\n");
        const QString path = folder + "/plan.csv";
        Harness h;
        h.choose({path});
        ChosenFileList* list = h.ui().fileList();
        QTRY_COMPARE(list->status(path).text, QStringLiteral("14 kolommen · 1 rij"));
        testsupport::writeFile(path.toStdString(), (csvRow("h", 15) + "\n").toStdString());
        QTRY_COMPARE(list->status(path).text, QStringLiteral("15 kolommen"));
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("1 bestand met een probleem"));
        QVERIFY(QFile::rename(path, folder + "/ander.csv"));
        QTRY_COMPARE(list->status(path).text, QStringLiteral("bestaat niet meer"));
        QVERIFY(list->status(path).problem);
    }

    // Focus entering the list (Tab) selects its current row, so that Delete works at once; after
    // every warning and every re-choose of unmade files the list has the focus, the marked row
    // selected.
    void focusAfterWarningsAndRechoose_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("tab") << "tab";
        QTest::newRow("name clash warning") << "clash";
        QTest::newRow("read failure warning") << "read";
        QTest::newRow("unmade files chosen again") << "again";
    }
    void focusAfterWarningsAndRechoose() {
        QFETCH(QString, route);
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("focus"));
        const auto write = [&folder](const QString& name, const QString& content) {
            testsupport::writeFile((folder + '/' + name).toStdString(), content.toStdString());
            return folder + '/' + name;
        };
        const QString good = csvRow("h", 14) + "\n";
        const QString second = route == "clash" ? write("a.tsv", good)
                             : route == "read"  ? write("b.csv", good + "ab\"c,d\n")
                             : route == "again" ? write("b.csv", csvRow("h", 13))
                                                : write("b.csv", good);
        const QStringList paths{write("a.csv", good), second, write("c.csv", good)};
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.page->setFinishInterval(30);
        h.choose(paths);
        ChosenFileList* list = h.ui().fileList();
        if (route == "tab") {
            list->setCurrentRow(1, QItemSelectionModel::Clear);
            QVERIFY(!list->item(1)->isSelected());
            h.ui().backButton()->setFocus();
            QTest::keyClick(h.ui().backButton(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), list);
        } else if (route == "again") {
            QVERIFY(h.make());
            QCOMPARE(h.page->finishMsg(), kColumns);
            QTRY_VERIFY(h.ui().chooseSection()->isVisible());
            QTest::mouseClick(h.ui().chooseUnmadeButton(), Qt::LeftButton);
            QCOMPARE(h.page->spreadsheet(), (QStringList{paths[1], paths[2]}));
        } else {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(route == "clash" ? "briefing_a.txt" : "Invalid row!"));
            QVERIFY(h.make());
            QCOMPARE(h.warnings.size(), 1);
        }
        QCOMPARE(QApplication::focusWidget(), list);
        const int row = route == "again" ? 0 : 1;
        QCOMPARE(list->currentRow(), row);
        QVERIFY(list->item(row)->isSelected());
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(!h.page->spreadsheet().contains(paths[1]));
    }

    // A large file is still being checked: its row says so, a new choice gives it up, and making
    // does not wait for it.
    void preCheckOfALargeFile() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("large"));
        std::string rows;
        const std::string row = testsupport::csvRow("veel tekst in een cel", 14) + "\n";
        while (rows.size() < (std::size_t{8} << 20)) rows += row;
        const QString large = folder + "/groot.csv";
        testsupport::writeFile(large.toStdString(), rows);
        const QString small = folder + "/klein.csv";
        testsupport::writeFile(small.toStdString(), row);

        FileCheck check(nullptr);
        QSignalSpy checked(&check, &FileCheck::checked);
        check.setFiles({large});
        QTRY_COMPARE(check.current(), large);
        check.setFiles({small});
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(checked[0][0].toString(), small);
        QVERIFY(!check.result(large));
        QVERIFY(check.result(small)->read);

        Harness h;
        h.choose({large});
        QTRY_VERIFY(h.ui().fileList()->status(large).text.startsWith(QStringLiteral("wordt gecontroleerd…")));
        QVERIFY(h.ui().fileCountLabel()->text().startsWith(QStringLiteral("1 bestand, wordt gecontroleerd")));
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        QVERIFY(h.page->isWorking());
        QVERIFY(QTest::qWaitFor([&h] { return !h.page->isWorking(); }, 60000));
        QCOMPARE(h.page->finishMsg(), kCreated);
    }
};

QTEST_MAIN(ListWindowTest)
#include "test_window_list.moc"
