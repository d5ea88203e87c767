// The warning after a failed run: its sentences, causes, answers and the other-folder choice.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

Q_DECLARE_METATYPE(WarningAnswer)

class WarningsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void failingFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("blockTarget");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("inFile");  // the file is to blame: marked, and taken out to make the rest
        QTest::newRow("invalid row") << "bad.csv" << "ab\"c,d\n" << false << "Invalid row!" << true;
        QTest::newRow("unclosed quote") << "bad.csv" << "\"open\nmore\n" << false << "incomplete or invalid last row"
                                        << true;
        QTest::newRow("not a workbook") << "bad.xlsx" << "x" << false << "Spreadsheet format unsupported" << true;
        // A folder where the briefing file should go makes the write fail, even for root.
        QTest::newRow("write fails") << "good.csv" << csvRow("h", 14) << true << "Is a directory" << false;
    }

    // A failing file leaves the chosen list on screen with the button to try again, and tells
    // the user which file and why, and which briefings were written before it; the technical
    // reason and the full path go to the details and to stderr. A file to blame is marked in the
    // list and can be taken out with Delete, after which the rest is made.
    void failingFile() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, blockTarget);
        QFETCH(QString, reason);
        QFETCH(bool, inFile);
        const QString folder = folderWith(name, content);
        const QString first = folder + "/first.csv";
        const QString bad = folder + '/' + name;
        const QString last = folder + "/last.csv";
        testsupport::writeFile(first.toStdString(), csvRow("f", 14).toStdString());
        testsupport::writeFile(last.toStdString(), csvRow("l", 14).toStdString());
        if (blockTarget) QVERIFY(QDir(folder).mkdir("briefing_" + QFileInfo(name).completeBaseName() + ".txt"));

        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.choose({first, bad, last});
        const QStringList before = h.page->spreadsheet();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(reason)));
        QVERIFY(h.make());

        verifyOnlyVisible(h, h.ui().chosenSection());
        QCOMPARE(h.page->spreadsheet(), before);
        QVERIFY(h.ui().makeButton()->isEnabled());
        // The warning's advice works at once: Delete acts on the list, whose marked row is
        // selected; Enter on the make button would only repeat the failure. A briefing that
        // cannot be written was marked by the check before making.
        QCOMPARE(h.page->focusWidget(), static_cast<QWidget*>(h.ui().fileList()));
        QCOMPARE(h.ui().fileList()->markedFiles(), QStringList{bad});
        QCOMPARE(h.ui().fileList()->currentRow(), 1);
        QVERIFY(h.ui().fileList()->item(1)->isSelected());
        QVERIFY(!h.ui().progressBar()->isVisible());
        QVERIFY(h.page->finishMsg().isEmpty());
        QVERIFY(!h.ui().finishTimer()->isActive());
        QCOMPARE(h.warnings.size(), 1);
        const Warning& warning = h.warnings[0];
        QCOMPARE(warning.title, QStringLiteral("Plimo - briefing generator"));
        QVERIFY2(warning.text.startsWith(QFileInfo(bad).fileName()) || warning.text.contains(' ' + QFileInfo(bad).fileName() + ' '),
                 qPrintable(warning.text));
        QVERIFY2(!warning.text.contains(folder), qPrintable(warning.text));  // the path is in the details
        QVERIFY2(!warning.text.contains(reason), qPrintable(warning.text));
        QVERIFY2(warning.details.contains(reason), qPrintable(warning.details));
        QVERIFY2(warning.details.contains(QDir::toNativeSeparators(bad)), qPrintable(warning.details));
        // The file before the failing one keeps its briefing file, and the warning says so.
        QVERIFY(QFile::exists(folder + "/briefing_first.txt"));
        QVERIFY2(warning.text.contains("De briefing van het bestand ervoor is wel gemaakt: briefing_first.txt."),
                 qPrintable(warning.text));
        QCOMPARE(warning.offerOtherFolder, blockTarget);

        ChosenFileList* list = h.ui().fileList();
        QCOMPARE(list->markedFile(), inFile ? bad : QString());
        if (inFile) {
            QCOMPARE(list->currentRow(), 1);
            QVERIFY2(list->item(1)->toolTip().contains(warning.text.section("\n\n", 0, 0)),
                     qPrintable(list->item(1)->toolTip()));
            QVERIFY(!list->item(1)->icon().isNull());
            QCOMPARE(list->item(1)->foreground().color(), theme::errorText);
            QVERIFY(list->item(0)->icon().isNull());
            QVERIFY(warning.text.endsWith("Haal het gemarkeerde bestand uit de lijst (Delete) om de andere te maken."));
        }

        // Pressing again repeats the whole list.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(reason)));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 2);
        verifyOnlyVisible(h, h.ui().chosenSection());
        if (!inFile) return;

        // Taken out from the keyboard, the rest is made: the focus is on the list already.
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(list->item(1)->isSelected());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(h.page->spreadsheet(), (QStringList{first, last}));
        QCOMPARE(listTexts(list), (QStringList{"File: '" + first + "'", "File: '" + last + "'"}));
        QVERIFY(list->markedFile().isEmpty());
        QTRY_COMPARE(h.ui().fileCountLabel()->text(), QStringLiteral("2 bestanden, allebei klaar om te maken"));
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(QFile::exists(folder + "/briefing_last.txt"));
    }

    // The first file's folder cannot be written: the warning offers another folder, and the run
    // then writes the whole list there. Cancelling the folder dialog leaves the list as it was.
    void otherFolderForUnwritableFolder_data() {
        QTest::addColumn<bool>("pick");
        QTest::newRow("folder picked") << true;
        QTest::newRow("folder dialog cancelled") << false;
    }

    void otherFolderForUnwritableFolder() {
        QFETCH(bool, pick);
        const QString folder = folderWith(QStringLiteral("plan.csv"), csvRow("h", 14));
        testsupport::writeFile((folder + "/tweede.csv").toStdString(), csvRow("t", 14).toStdString());
        testsupport::writeFile((folder + "/derde.csv").toStdString(), csvRow("d", 13).toStdString());
        QVERIFY(QDir(folder).mkdir("briefing_plan.txt"));  // in the way, as an unwritable folder is
        const QString out = QString::fromStdString(testsupport::makeTempFolder("elders"));
        Harness h;
        h.page->setFinishInterval(100);
        h.choose({folder + "/plan.csv", folder + "/tweede.csv", folder + "/derde.csv"});
        h.nextAnswer = WarningAnswer::ChooseOtherFolder;
        h.nextFolder = pick ? out : QString();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Cannot write file"));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        QVERIFY(h.warnings[0].offerOtherFolder);
        // Not the folder that just refused the briefings: Documents, where the user can write.
        QCOMPARE(h.folderDialogs, QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)});
        if (!pick) {
            verifyOnlyVisible(h, h.ui().chosenSection());
            QVERIFY(!h.page->isWorking());
            QVERIFY(h.page->outFolder().isEmpty());
            QVERIFY(!h.ui().outFolderLabel()->isVisible());
            return;
        }
        QCOMPARE(h.page->outFolder(), out);
        QVERIFY(h.ui().outFolderLabel()->fullText().endsWith(QDir::toNativeSeparators(out)));
        QVERIFY(QTest::qWaitFor([&h] { return !h.page->isWorking(); }, 10000));
        QCOMPARE(h.page->finishMsg(), kColumns);  // the third has 13 columns
        QCOMPARE(h.ui().resultFolderLabel()->fullText(), QDir::toNativeSeparators(out));
        QVERIFY(QFile::exists(out + "/briefing_plan.txt"));
        QVERIFY(QFile::exists(out + "/briefing_tweede.txt"));
        QVERIFY(!QFile::exists(folder + "/briefing_tweede.txt"));
        QCOMPARE(h.warnings.size(), 1);
        // The file not made, chosen again, goes to the same other folder; a new choice goes next
        // to its first file again.
        QTRY_VERIFY(h.ui().chooseSection()->isVisible());
        QTest::mouseClick(h.ui().chooseUnmadeButton(), Qt::LeftButton);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/derde.csv"});
        QCOMPARE(h.page->outFolder(), out);
        QVERIFY(h.ui().outFolderLabel()->isVisible());
        // It comes back marked with its reason, so the button does not repeat the failure unseen.
        ChosenFileList* list = h.ui().fileList();
        QCOMPARE(list->markedFile(), folder + "/derde.csv");
        QVERIFY(list->item(0)->isSelected());
        QVERIFY(!list->item(0)->icon().isNull());
        QVERIFY2(list->item(0)->toolTip().contains("13 kolommen in plaats van 14"), qPrintable(list->item(0)->toolTip()));
        h.page->_on_ChooseOtherFiles();
        h.choose({folder + "/tweede.csv"});
        QVERIFY(h.page->outFolder().isEmpty());
        QVERIFY(!h.ui().outFolderLabel()->isVisible());
    }

    // Each kind of failure leads with its own plain Dutch sentence; the library's text follows
    // in the details unchanged.
    void leadSentences_data() {
        QTest::addColumn<QStringList>("names");     // files of the run, in the run's folder
        QTest::addColumn<QStringList>("contents");  // their content; "-" for a file that is not there
        QTest::addColumn<QString>("lead");          // with %1 for the failing file's name, %2 for the folder's
        QTest::addColumn<QString>("details");       // a regular expression

        const QString good = csvRow("h", 14) + "\n";
        QTest::newRow("text named as workbook")
            << QStringList{"plan.xlsx"} << QStringList{"gewone tekst"}
            << "%1 is geen werkmap die gelezen kan worden, ook al zegt de naam dat. Sla het bestand opnieuw op als "
               "xlsx of ods."
            << "^Unsupported: Spreadsheet format unsupported\n";
        const std::string damaged = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets><sheet"}});
        QTest::newRow("damaged workbook")
            << QStringList{"plan.xlsx"} << QStringList{QString::fromLatin1(damaged.data(), qsizetype(damaged.size()))}
            << "De werkmap %1 is beschadigd, onvolledig of te groot en kan niet gelezen worden. Open de werkmap in "
               "uw spreadsheetprogramma en sla hem opnieuw op."
            << "^(Format|State|MissingValue|Range|Exception): .+";
        // An interrupted download: the package's start without its end. Saving it again cannot help.
        const std::string whole = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        const std::string cut = whole.substr(0, whole.size() / 2);
        QTest::newRow("package cut short")
            << QStringList{"plan.xlsx"} << QStringList{QString::fromLatin1(cut.data(), qsizetype(cut.size()))}
            << "%1 is beschadigd of onvolledig, bijvoorbeeld doordat het downloaden werd onderbroken. Download "
               "het opnieuw of vraag een nieuw exemplaar, en kies dan het nieuwe bestand."
            << "^Unsupported: Spreadsheet format unsupported\n";
        QTest::newRow("quote inside cell")
            << QStringList{"plan.csv"} << QStringList{good + "ab\"c,d\n"}
            << "In %1 kan regel 2 niet gelezen worden, bijvoorbeeld door een aanhalingsteken midden in een cel."
            << "^Exception: Invalid row!\n";
        QTest::newRow("unclosed quote")
            << QStringList{"plan.csv"} << QStringList{good + "a,b\r\n\"open,b\nmore\n"}
            << "In %1 wordt het aanhalingsteken op regel 3 nooit gesloten, zodat het bestand midden in een cel eindigt."
            << "^Exception: incomplete or invalid last row\n";
        QTest::newRow("file gone")
            << QStringList{"first.csv", "weg.csv"} << QStringList{good, "-"}
            << "Het bestand %1 bestaat niet meer. Is het verplaatst, hernoemd of verwijderd nadat het gekozen werd?"
            << "^FileSystem: .*weg\\.csv.*";
        QTest::newRow("folder not writable")
            << QStringList{"plan.csv", "briefing_plan.txt/"} << QStringList{good, "-"}
            << "De briefing van %1 kan niet geschreven worden in de map %2. Kies een andere map, of controleer of de "
               "map bestaat en of u er mag schrijven."
            << "^FileSystem: Cannot write file .*";
    }

    // The lead names the file, not its folder, so the advice is read first; the full path is in
    // the details after the library's own text.
    void leadSentences() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, contents);
        QFETCH(QString, lead);
        QFETCH(QString, details);
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("lead"));
        QStringList chosen;
        for (int i = 0; i < names.size(); ++i) {
            const QString path = folder + '/' + names[i];
            if (names[i].endsWith('/')) {
                QVERIFY(QDir().mkpath(path));  // in the way of a briefing file, not chosen
                continue;
            }
            if (contents[i] != "-") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(contents[i].toLatin1());
            }
            chosen << path;
        }
        Harness h;
        h.choose(chosen);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("."));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        lead.replace("%1", QFileInfo(chosen.last()).fileName()).replace("%2", QFileInfo(folder).fileName());
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0), lead);
        QVERIFY2(QRegularExpression(details).match(h.warnings[0].details).hasMatch(), qPrintable(h.warnings[0].details));
        QVERIFY2(h.warnings[0].details.contains("Bestand: " + QDir::toNativeSeparators(chosen.last())),
                 qPrintable(h.warnings[0].details));
        QVERIFY2(h.warnings[0].details.contains("Map voor de briefingen: " + QDir::toNativeSeparators(folder)),
                 qPrintable(h.warnings[0].details));
    }

    // The cause comes from the error's reason where it gives one, and from its kind where it does
    // not; never from the message's wording.
    void causeByReason_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cause");
        using R = core::Reason;
        using C = FailureCause;
        using K = core::ErrorKind;
        const auto row = [](const char* name, const char* file, R reason, K kind, const char* message, C cause) {
            QTest::newRow(name) << file << int(reason) << int(kind) << message << int(cause);
        };
        row("invalid row", "/d/a.csv", R::InvalidRow, K::General, "Invalid row!", C::InvalidRow);
        row("incomplete last row", "/d/a.csv", R::IncompleteLastRow, K::General, "x", C::UnclosedQuote);
        row("package cut short", "/d/a.xlsx", R::DamagedPackage, K::Unsupported, "Spreadsheet format unsupported",
            C::IncompleteFile);
        row("unhandled format", "/d/a.txt", R::UnhandledFormat, K::General, "x", C::NotASpreadsheet);
        row("unhandled .xls", "/d/a.XLS", R::UnhandledFormat, K::General, "x", C::LegacyExcel);
        row("not a workbook", "/d/a.xlsx", R::NotAWorkbook, K::Unsupported, "x", C::NotASpreadsheet);
        row("encrypted", "/d/a.xlsx", R::EncryptedWorkbook, K::Unsupported, "x", C::EncryptedWorkbook);
        row("old Excel inside", "/d/a.xlsx", R::LegacyExcelWorkbook, K::Unsupported, "x", C::LegacyExcel);
        row("not found", "/d/a.csv", R::FileNotFound, K::FileSystem, "x", C::FileGone);
        row("unreadable", "/nowhere/a.csv", R::FileUnreadable, K::FileSystem, "x", C::FileUnreadable);
        row("cannot write", "/d/a.csv", R::CannotWrite, K::FileSystem, "x", C::FolderNotWritable);
        row("limit in workbook", "/d/a.ods", R::LimitExceeded, K::General, "x", C::DamagedWorkbook);
        row("limit in text", "/d/a.csv", R::LimitExceeded, K::General, "x", C::Other);
        row("no reason: unsupported", "/d/a.xlsx", R::Unspecified, K::Unsupported, "x", C::NotASpreadsheet);
        row("no reason: gone", "/nowhere/a.csv", R::Unspecified, K::FileSystem, "x", C::FileGone);
        // The wording never decides: without a reason, a message like the row parser's is no cause.
        row("no reason: wording", "/d/a.csv", R::Unspecified, K::General, "Invalid row!", C::Other);
        row("no reason: workbook", "/d/a.xlsm", R::Unspecified, K::State, "No element", C::DamagedWorkbook);
        row("no reason: other", "/d/a.csv", R::Unspecified, K::Range, "x", C::Other);
    }

    void causeByReason() {
        QFETCH(QString, file);
        QFETCH(int, reason);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, cause);
        QCOMPARE(int(failureCause(file, core::Reason(reason), core::ErrorKind(kind), false)), cause);
        QCOMPARE(int(failureCause(file, core::Reason(reason), core::ErrorKind(kind), true)), int(FailureCause::StandardFoldersMissing));
    }

    // The reason and line an error carries cross from the worker's thread into the warning.
    void reasonAndLineReachTheWarning_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("lead");
        QTest::newRow("invalid row at line 7")
            << int(core::Reason::InvalidRow) << 7
            << "In a.csv kan regel 7 niet gelezen worden, bijvoorbeeld door een aanhalingsteken midden in een cel.";
        QTest::newRow("quote open from line 4")
            << int(core::Reason::IncompleteLastRow) << 4
            << "In a.csv wordt het aanhalingsteken op regel 4 nooit gesloten, zodat het bestand midden in een cel eindigt.";
        QTest::newRow("encrypted")
            << int(core::Reason::EncryptedWorkbook) << 0
            << "a.csv is beveiligd met een wachtwoord en kan daarom niet gelezen worden. Sla het in uw "
               "spreadsheetprogramma op zonder wachtwoord en kies het opnieuw.";
        QTest::newRow("old Excel format")
            << int(core::Reason::LegacyExcelWorkbook) << 0
            << "a.csv is in het oude Excel-formaat, dat niet gelezen kan worden. Open het in uw spreadsheetprogramma, "
               "sla het op als .xlsx en kies dat bestand.";
    }

    void reasonAndLineReachTheWarning() {
        QFETCH(int, reason);
        QFETCH(int, line);
        QFETCH(QString, lead);
        Harness h;
        h.page->setGenerator([reason, line](const std::vector<std::string>& files, const std::string&,
                                            const briefing::RunObserver& observer) -> briefing::RunDetails {
            observer.onFile(0, files.size(), files.front());
            throw core::GeneralException("the library's text", {core::Reason(reason), line});
        });
        h.choose({QStringLiteral("/nowhere/a.csv")});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("the library's text"));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0), lead);
        QVERIFY(h.warnings[0].details.startsWith("Exception: the library's text\n"));
    }

    // Where the cell that a delimited text never closes begins, as the reader counts lines, in the
    // warning's lead sentence; a text whose quotes all close is not refused for a quote.
    void unclosedQuoteLine_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");  // 0: no warning about a quote
        QTest::newRow("first line") << QByteArray("\"open,b\nmore\n") << 1;
        QTest::newRow("after closed quotes") << QByteArray("\"a\",b\nc,\"d\"\"e\"\nf,\"g\n") << 3;
        QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n\"c\r\nd\r\n") << 3;
        QTest::newRow("lone CR lines") << QByteArray("a\rb\r\"c\rd") << 3;
        QTest::newRow("quoted line break") << QByteArray("\"x\ny\",z\n\"open\n") << 3;
        QTest::newRow("every quote closed") << QByteArray("\"a\",\"b\"\"c\"\n") << 0;
    }

    void unclosedQuoteLine() {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        const QString path = folderWith(QStringLiteral("q.csv"), QString()) + "/q.csv";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Harness h;
        h.page->setFinishInterval(60000);
        h.choose({path});
        if (line > 0) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("incomplete or invalid last row"));
        QVERIFY(h.make());
        if (line == 0) {
            QVERIFY(h.warnings.isEmpty());
            return;
        }
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0),
                 QStringLiteral("In q.csv wordt het aanhalingsteken op regel %1 nooit gesloten, zodat het bestand "
                                "midden in een cel eindigt.").arg(line));
    }

    // Without the user's Documents and Downloads folders nothing can be read: the warning says
    // it is a matter of the folders, not of the spreadsheet.
    void standardFoldersMissing() {
        const QString folder = folderWith(QStringLiteral("plan.csv"), csvRow("h", 14));
        const QString bareHome = QString::fromStdString(testsupport::makeTempFolder("bare-home"));
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", bareHome.toLocal8Bit());
        core::KorrPaths::resetForTesting();
        Harness h;
        h.choose({folder + "/plan.csv"});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("documents"));
        const bool ended = h.make();
        qputenv("HOME", home);
        core::KorrPaths::resetForTesting();
        QVERIFY(ended);

        QCOMPARE(h.warnings.size(), 1);
        const QString native = QDir::toNativeSeparators(bareHome);
        QCOMPARE(h.warnings[0].text, "De mappen Documents en Downloads in " + native +
                                         " ontbreken. Zonder die mappen kan geen spreadsheet gelezen worden; aan "
                                         "plan.csv ligt het niet. Maak in " + native +
                                         " de nieuwe mappen Documents en Downloads aan, bijvoorbeeld met \"Nieuwe "
                                         "map\" in uw bestandsbeheerder, en probeer het opnieuw.");
        QVERIFY2(h.warnings[0].details.startsWith("Exception: Unhandled resolver for 'documents' folder"),
                 qPrintable(h.warnings[0].details));
        QVERIFY(!QFile::exists(folder + "/briefing_plan.txt"));
    }

    // Two chosen files of one briefing name: refused before anything is written, naming both.
    void nameCollision() {
        const QString folder = folderWith(QStringLiteral("week13.xlsx"), QStringLiteral("x"));
        testsupport::writeFile((folder + "/first.csv").toStdString(), csvRow("h", 14).toStdString());
        testsupport::writeFile((folder + "/week13.csv").toStdString(), csvRow("h", 14).toStdString());
        const QStringList chosen{folder + "/first.csv", folder + "/week13.xlsx", folder + "/week13.csv"};
        Harness h;
        h.choose(chosen);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("briefing_week13.txt"));
        QVERIFY(h.make());

        verifyOnlyVisible(h, h.ui().chosenSection());
        QCOMPARE(h.warnings.size(), 1);
        // Each path on a line of its own, never broken by the sentence around it.
        QCOMPARE(h.warnings[0].text, "Deze twee bestanden zouden allebei briefing_week13.txt schrijven, zodat "
                                     "de ene briefing de andere zou vervangen:\n" +
                                         QDir::toNativeSeparators(chosen[1]) + '\n' + QDir::toNativeSeparators(chosen[2]) +
                                         "\nEr is niets geschreven. Geef de bestanden verschillende namen.\n\n"
                                         "Haal het gemarkeerde bestand uit de lijst (Delete) om de andere te maken.");
        // The check marked the second of the two: taking it out lets the rest be made.
        QCOMPARE(h.warnings[0].removeMarked, QStringLiteral("Haal het gemarkeerde bestand uit de lijst"));
        QCOMPARE(h.ui().fileList()->markedFiles(), QStringList{chosen[2]});
        QVERIFY(h.warnings[0].details.startsWith("Exception: "));
        QVERIFY(!QFile::exists(folder + "/briefing_first.txt"));
        QVERIFY(!QFile::exists(folder + "/briefing_week13.txt"));
    }

    // Enter on a warning presses OK, also once the details are open and their button has the
    // focus; the offered other folder is an answer of its own.
    void warningBoxTakesEnter_data() {
        QTest::addColumn<bool>("openDetails");
        QTest::addColumn<bool>("offerOtherFolder");
        QTest::newRow("details closed") << false << false;
        QTest::newRow("details open") << true << false;
        QTest::newRow("details open, other folder offered") << true << true;
    }

    void warningBoxTakesEnter() {
        QFETCH(bool, openDetails);
        QFETCH(bool, offerOtherFolder);
        QWidget parent;
        parent.show();
        const WarningMessage message{MyApp::title(), QStringLiteral("plan.csv kan niet gelezen worden."),
                                     QStringLiteral("Exception: x\n\nBestand: /d/plan.csv"), offerOtherFolder, QString()};
        WarningDialog box(&parent, message);
        QCOMPARE(box.windowTitle(), MyApp::title());
        QCOMPARE(box.textLabel()->text(), message.text);
        QVERIFY(box.textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(box.detailsView()->toPlainText(), message.details);
        QCOMPARE(box.otherFolderButton() != nullptr, offerOtherFolder);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(QApplication::focusWidget(), box.okButton());
        QVERIFY(!box.detailsView()->isVisible());
        if (openDetails) {
            box.detailsButton()->setFocus();
            QTest::mouseClick(box.detailsButton(), Qt::LeftButton);
            QVERIFY(box.detailsView()->isVisible());
            QCOMPARE(box.detailsButton()->text(), QStringLiteral("Details verbergen"));
            QCOMPARE(QApplication::focusWidget(), box.detailsButton());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.answer(), WarningAnswer::Ok);
    }

    void warningAnswers_data() {
        QTest::addColumn<QString>("click");  // the button's text; empty for OK
        QTest::addColumn<WarningAnswer>("answer");
        QTest::newRow("OK") << QString() << WarningAnswer::Ok;
        QTest::newRow("Andere map kiezen") << QStringLiteral("Andere map kiezen…") << WarningAnswer::ChooseOtherFolder;
        QTest::newRow("marked files out")
            << QStringLiteral("Haal de 2 gemarkeerde bestanden uit de lijst") << WarningAnswer::RemoveMarked;
    }

    void warningAnswers() {
        QFETCH(QString, click);
        QFETCH(WarningAnswer, answer);
        QWidget parent;
        parent.show();
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &parent, [&] {
            auto* box = qobject_cast<WarningDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll.stop();
            QCOMPARE(box->otherFolderButton()->text(), QStringLiteral("Andere map kiezen…"));
            QCOMPARE(box->removeMarkedButton()->text(), QStringLiteral("Haal de 2 gemarkeerde bestanden uit de lijst"));
            QPushButton* button = box->okButton();
            for (QPushButton* offered : {box->otherFolderButton(), box->removeMarkedButton()})
                if (offered->text() == click) button = offered;
            button->click();
        });
        poll.start();
        const WarningAnswer given = dialogs::showWarning(
            &parent, WarningMessage{MyApp::title(), QStringLiteral("x"), QString(), true,
                                    QStringLiteral("Haal de 2 gemarkeerde bestanden uit de lijst")});
        QCOMPARE(given, answer);
    }

    // The other folder's dialog refuses, at once, a folder the briefings cannot go into.
    void unwritableFolderRefused() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("pick"));
        testsupport::writeFile((folder + "/file.txt").toStdString(), "x");
        QVERIFY(dialogs::unwritableFolderText(folder).isEmpty());
        QCOMPARE(dialogs::unwritableFolderText(folder + "/file.txt"),
                 "In de map " + QDir::toNativeSeparators(folder + "/file.txt") + " kunt u niet schrijven. Kies een andere map.");
        QVERIFY(!dialogs::unwritableFolderText(folder + "/gone").isEmpty());
    }
};

QTEST_MAIN(WarningsWindowTest)
#include "test_window_warnings.moc"
