// The application around the page: title, theme, translations, the way back, the keyboard and small screens.
// Drives the real window with Qt Test under the offscreen platform (see window_fixture.hpp).
#include "window_fixture.hpp"

class ShellWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpWindowTests(); }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void appShell() {
        MyApp app;
        app.show();
        QCOMPARE(app.windowTitle(), QStringLiteral("Plimo - briefing generator"));
        QCOMPARE(app.appBarTitle()->text(), QStringLiteral("Plimo - briefing generator"));
        QVERIFY(app.appBarTitle()->isVisible());
        QVERIFY(app.homePage() != nullptr);
        QVERIFY(app.appBarTitle()->mapTo(&app, QPoint()).y() < app.homePage()->mapTo(&app, QPoint()).y());
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("nl.plimo.briefing-generator"));

        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTest::keyClick(&app, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!app.isVisible());
    }

    // The pink stays on the window's own widgets: the application's palette and style sheet are
    // untouched, so a message box opened from the page keeps the platform's look.
    void themeStaysInTheWindow() {
        MyApp app;
        app.show();
        QVERIFY(qApp->styleSheet().isEmpty());
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Highlight, QPalette::Window})
            for (const QColor& pink : {theme::primary, theme::shade700, theme::shade50})
                QVERIFY(QApplication::palette().color(role) != pink);
        QVERIFY(ui(app.homePage()).chooseButton()->style()->inherits("QStyleSheetStyle"));

        QMessageBox box(QMessageBox::Warning, "t", "x", QMessageBox::Ok, app.homePage());
        box.show();
        QVERIFY(!box.style()->inherits("QStyleSheetStyle"));
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(!ok->style()->inherits("QStyleSheetStyle"));
        QCOMPARE(ok->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
        QFileDialog dialog(app.homePage());
        QVERIFY(!dialog.style()->inherits("QStyleSheetStyle"));
    }

    void contrastOfTextOnColour() {
        QVERIFY(qAbs(theme::contrastRatio(Qt::black, Qt::white) - 21.0) < 0.01);
        QVERIFY(qAbs(theme::contrastRatio(Qt::white, Qt::white) - 1.0) < 0.01);
        for (const theme::ColourPair& pair : theme::textOnBackground()) {
            const double ratio = theme::contrastRatio(pair.text, pair.background);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(pair.where).arg(ratio, 0, 'f', 2)));
        }
    }

    // Qt's own texts follow the system language where a translation is installed, and stay
    // English without a word where none is.
    void qtTranslations() {
        const QString source = QStringLiteral("Show Details...");
        // On a Dutch system the set-up has loaded Qt's Dutch already.
        const bool dutchSystem = QLocale::system().language() == QLocale::Dutch;
        if (!dutchSystem) QCOMPARE(QCoreApplication::translate("QMessageBox", qPrintable(source)), source);
        QCOMPARE(MyApp::loadQtTranslations(*qApp, QLocale(QLocale::Zulu, QLocale::SouthAfrica)), nullptr);
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_nl.qm"))
            QSKIP("qt6-translations-l10n is not installed");
        QTranslator* dutch = MyApp::loadQtTranslations(*qApp, QLocale(QLocale::Dutch, QLocale::Netherlands));
        QVERIFY(dutch != nullptr);
        const QString translated = QCoreApplication::translate("QMessageBox", qPrintable(source));
        // The file dialog's word for a typed name that names nothing is the window's own.
        const char* notFound = "%1\nFile not found.\nPlease verify the correct file name was given.";
        const QString wording = QCoreApplication::translate("QFileDialog", notFound);
        delete dutch;
        QVERIFY2(translated != source && !translated.isEmpty(), qPrintable(translated));
        QCOMPARE(wording, QStringLiteral("%1\nDit bestand bestaat niet.\nControleer of de naam goed gespeld is."));
        if (!dutchSystem) QCOMPARE(QCoreApplication::translate("QFileDialog", notFound), QString::fromLatin1(notFound));
    }

    // From the chosen list, also after an error, the user can always get back to choosing.
    void wayBack_data() {
        QTest::addColumn<bool>("afterError");
        QTest::addColumn<bool>("escape");  // else the "Andere bestanden kiezen" button
        QTest::newRow("button") << false << false;
        QTest::newRow("escape") << false << true;
        QTest::newRow("button after an error") << true << false;
        QTest::newRow("escape after an error") << true << true;
    }

    void wayBack() {
        QFETCH(bool, afterError);
        QFETCH(bool, escape);
        const QString folder = folderWith(QStringLiteral("bad.csv"), QStringLiteral("ab\"c,d\n"));
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.choose({folder + "/bad.csv"});
        if (afterError) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Invalid row!"));
            QVERIFY(h.make());
            QCOMPARE(h.warnings.size(), 1);
        }
        QCOMPARE(buttonText(h.ui().backButton()), QStringLiteral("Andere bestanden kiezen"));
        QVERIFY(h.ui().backButton()->isEnabled());
        if (escape) QTest::keyClick(h.page.get(), Qt::Key_Escape);
        else QTest::mouseClick(h.ui().backButton(), Qt::LeftButton);

        verifyOnlyVisible(h, h.ui().chooseSection());
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
        h.choose({folder + "/other.csv"});
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/other.csv"});
    }

    void keyboard() {
        const QString folder = folderWith(QStringLiteral("k.csv"), csvRow("k", 14));
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.page->setFinishInterval(50);

        h.nextChoice = {};
        QTest::keyClick(h.ui().chooseButton(), Qt::Key_Space);
        QCOMPARE(h.filters.size(), 1);
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 2);

        h.nextChoice = {folder + "/other.csv"};
        QTest::keyClick(h.ui().chooseButton(), Qt::Key_Return);
        QCOMPARE(h.filters.size(), 3);
        QVERIFY(h.ui().chosenSection()->isVisible());
        QCOMPARE(QApplication::focusWidget(), h.ui().makeButton());
        // Ctrl+O from the chosen list: a cancelled dialog keeps the list, a confirmed one replaces it.
        h.nextChoice = {};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 4);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/other.csv"});
        h.nextChoice = {folder + "/k.csv"};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 5);
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/k.csv"});
        QVERIFY(h.ui().chosenSection()->isVisible());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTRY_COMPARE(h.page->finishMsg(), kCreated);
        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
    }

    // The list is reached with Tab and scrolls with the arrow keys; Escape during the work stops
    // it as "Stoppen" does; Ctrl+O during the result goes to choosing at once.
    void keyboardPaths() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("keys"));
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << folder + QStringLiteral("/k%1.csv").arg(i);
            testsupport::writeFile(paths.last().toStdString(), (csvRow("h", 14) + "\n").toStdString());
        }
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.page->setFinishInterval(60000);
        h.choose(paths);
        QCOMPARE(QApplication::focusWidget(), h.ui().makeButton());
        QTest::keyClick(h.ui().makeButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), h.ui().fileList());
        QTest::keyClick(h.ui().fileList(), Qt::Key_Down);
        QTest::keyClick(h.ui().fileList(), Qt::Key_Down);
        QCOMPARE(h.ui().fileList()->currentRow(), 2);
        QTest::keyClick(h.ui().fileList(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().makeButton());
        // Stoppen shows only during a run: the way back comes next.
        QTest::keyClick(h.ui().makeButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().backButton());
        QTest::keyClick(h.ui().backButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), h.ui().makeButton());

        h.holdEachFile();
        QTest::keyClick(h.ui().makeButton(), Qt::Key_Return);
        QVERIFY(h.page->isWorking());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!h.ui().stopButton()->isEnabled());
        QCOMPARE(h.ui().progressLabel()->text(), QStringLiteral("Stoppen na het huidige bestand…"));
        h.gate->open();
        QTRY_VERIFY(h.ui().finishSection()->isVisible());
        QCOMPARE(h.page->finishMsg(), QStringLiteral("Gestopt na 1 van 3 bestanden"));

        // A cancelled dialog leaves the choose section, not the result.
        h.nextChoice = {};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!h.ui().finishTimer()->isActive());
        QCOMPARE(h.filters.size(), 2);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.ui().lastRunLabel()->isVisible());
        // Tab goes on from Kies to the last run's folder and to its files not made.
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
        QTest::keyClick(h.ui().chooseButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().lastRunFolderButton());
        QTest::keyClick(h.ui().lastRunFolderButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseUnmadeButton());
        h.nextChoice = {paths[1]};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 3);
        verifyOnlyVisible(h, h.ui().chosenSection());
        QCOMPARE(h.page->spreadsheet(), QStringList{paths[1]});
    }

    // Nothing of the window or of the boxes it opens lies off the screen, at any scale: what does
    // not fit scrolls. The test runs on the screens that ctest gives it (1024x600 and 1366x768,
    // scale 1 and 2) as well as on the default one.
    void fitsTheScreen() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("fit"));
        QStringList paths;
        for (int i = 0; i < 30; ++i) {
            paths << folder + QStringLiteral("/week %1.csv").arg(i);
            testsupport::writeFile(paths.last().toStdString(), (csvRow("h", 14) + "\n").toStdString());
        }
        MyApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const auto inside = [&available](const QRect& frame) {
            return QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(frame.x()).arg(frame.y()).arg(frame.width())
                .arg(frame.height()).arg(available.width()).arg(available.height());
        };
        QVERIFY2(available.contains(window.frameGeometry()), qPrintable(inside(window.frameGeometry())));
        QVERIFY(window.minimumSizeHint().width() <= available.width());
        QVERIFY(window.minimumSizeHint().height() <= available.height());

        MyHomePage* page = window.homePage();
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        const auto release = qScopeGuard([gate] { gate->open(); });  // the window waits for its worker
        page->setGenerator(handlerWithPause([gate] { gate->pass(); }));
        page->setChooser([paths](QWidget*, const QString&, const QString&) { return paths; });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        // Every control of the chosen section can be scrolled into view, within the window.
        const auto verifyReachable = [&](std::initializer_list<QWidget*> controls) {
            for (QWidget* control : controls) {
                QApplication::processEvents();  // the layout follows the section's change first
                window.scrollArea()->ensureWidgetVisible(control, 0, 0);
                QApplication::processEvents();
                const QRect shown(control->mapTo(&window, QPoint()), control->size());
                QVERIFY2(window.rect().contains(shown) && control->isVisible(),
                         qPrintable(control->accessibleName() + QLatin1Char(' ') + inside(shown)));
            }
        };
        verifyReachable({ui(page).fileList(), ui(page).makeButton(), ui(page).backButton()});
        // Before making, at least four whole rows of the list are in sight at once.
        QApplication::processEvents();
        ChosenFileList* list = ui(page).fileList();
        const int rows = list->viewport()->height() / list->sizeHintForRow(0);
        qInfo("list %d rows", rows);
        QVERIFY2(rows >= 4, qPrintable(QStringLiteral("%1 rows of %2 px in %3 px; window %4").arg(rows)
                                           .arg(list->sizeHintForRow(0)).arg(list->viewport()->height())
                                           .arg(inside(window.frameGeometry()))));
        page->_on_makeBriefingFiles();
        verifyReachable({ui(page).fileList(), ui(page).progressBar(), ui(page).stopButton()});
        // During a run the title, the progress and Stoppen are all in sight at once, without scrolling.
        QApplication::processEvents();
        const QRect viewport(window.scrollArea()->viewport()->mapTo(&window, QPoint()),
                             window.scrollArea()->viewport()->size());
        for (QWidget* control : std::initializer_list<QWidget*>{ui(page).chosenTitle(), ui(page).progressBar(),
                                                                  ui(page).stopButton()}) {
            const QRect shown(control->mapTo(&window, QPoint()), control->size());
            QVERIFY2(viewport.contains(shown), qPrintable(control->objectName() + QLatin1Char(' ') + inside(shown) +
                                                          QStringLiteral(" viewport ") + inside(viewport)));
        }
        gate->open();
        QTRY_VERIFY(!page->isWorking());

        // A warning with its details open stays on the screen too.
        WarningMessage message{MyApp::title(), QString("Een lange zin over wat er mis ging. ").repeated(12),
                               QString("/een/heel/lange/map/").repeated(40), true, QString()};
        WarningDialog box(&window, message);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(available.contains(box.frameGeometry()), qPrintable(inside(box.frameGeometry())));
        box.detailsButton()->click();
        QApplication::processEvents();
        QVERIFY(box.detailsView()->isVisible());
        QVERIFY2(available.contains(box.frameGeometry()), qPrintable(inside(box.frameGeometry())));
    }
};

QTEST_MAIN(ShellWindowTest)
#include "test_window_shell.moc"
