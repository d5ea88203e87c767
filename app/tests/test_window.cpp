// Drives the real window with Qt Test under the offscreen platform: the dialog and the warning
// box are replaced through the page's seams, everything else is the code users run.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "application/my_app.hpp"
#include "pages/my_home_page.hpp"
#include "support/test_files.hpp"

namespace {

const QString kCreated = QStringLiteral("Briefingen zijn aangemaakt");
const QString kColumns = QStringLiteral("Check of het aantal kollommen kloppen!");

// Collects what goes to std::cout while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() : _old(std::cout.rdbuf(_buffer.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(_old); }
    std::string text() const { return _buffer.str(); }

private:
    std::ostringstream _buffer;
    std::streambuf* _old;
};

struct Warning {
    QString title;
    QString text;
};

QString buttonText(const QPushButton* button) { return button->text().remove(QLatin1Char('&')); }

QString csvRow(const char* prefix, int count) { return QString::fromStdString(testsupport::csvRow(prefix, count)); }

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    // A page with a recording chooser and warner, shown and active.
    struct Harness {
        std::unique_ptr<MyHomePage> page = std::make_unique<MyHomePage>();
        QStringList nextChoice;
        QStringList filters;
        QList<Warning> warnings;

        Harness() {
            page->setChooser([this](QWidget*, const QString& filter) {
                filters << filter;
                return nextChoice;
            });
            page->setWarner([this](QWidget*, const QString& title, const QString& text) {
                warnings << Warning{title, text};
            });
            page->resize(640, 400);
            page->show();
            QApplication::setActiveWindow(page.get());
        }
        void choose(const QStringList& paths) {
            nextChoice = paths;
            QTest::mouseClick(page->chooseButton(), Qt::LeftButton);
        }
    };

    QString folderWith(const QString& name, const QString& content) {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("window"));
        testsupport::writeFile((folder + '/' + name).toStdString(), content.toStdString());
        return folder;
    }

    static void verifyOnlyVisible(const Harness& h, const QFrame* section) {
        QCOMPARE(h.page->chooseSection()->isVisible(), section == h.page->chooseSection());
        QCOMPARE(h.page->chosenSection()->isVisible(), section == h.page->chosenSection());
        QCOMPARE(h.page->finishSection()->isVisible(), section == h.page->finishSection());
    }

private slots:
    void initTestCase() {
        // The library needs HOME with Documents and Downloads before the first spreadsheet.
        testsupport::tempHome();
        MyApp::setUp(*qApp);
    }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void startState() {
        Harness h;
        verifyOnlyVisible(h, h.page->chooseSection());
        QCOMPARE(h.page->chooseSection()->findChildren<QLabel*>().first()->text(), QStringLiteral("Kies de briefingen"));
        QCOMPARE(buttonText(h.page->chooseButton()), QStringLiteral("Kies"));
        QVERIFY(h.page->chooseButton()->isEnabled());
        QCOMPARE(h.page->focusWidget(), h.page->chooseButton());
        QVERIFY(h.page->spreadsheet().isEmpty());
        QVERIFY(h.page->finishMsg().isEmpty());
        QVERIFY(!h.page->finishTimer()->isActive());
    }

    void sectionHeightsAndHiddenTakesNoSpace() {
        Harness h;
        QCOMPARE(h.page->chooseSection()->height(), 80);
        QCOMPARE(h.page->chosenSection()->maximumHeight(), 200);
        QCOMPARE(h.page->chosenSection()->minimumHeight(), 200);
        QCOMPARE(h.page->finishSection()->maximumHeight(), 200);
        // With only the 80-pixel section showing, the page asks for less than one 200 box.
        QVERIFY2(h.page->sizeHint().height() < 200, qPrintable(QString::number(h.page->sizeHint().height())));
        h.choose({QStringLiteral("/x/a.csv")});
        QCOMPARE(h.page->chosenSection()->height(), 200);
        QVERIFY(h.page->sizeHint().height() < 280);
    }

    void filterForTheDialog() {
        QCOMPARE(MyHomePage::filterLabel(), QStringLiteral("Spreadsheets (xlsx, xlsm, ods, csv, tsv)"));
        Harness h;
        h.choose({});
        QCOMPARE(h.filters, QStringList{QStringLiteral(
                                "Spreadsheets (xlsx, xlsm, ods, csv, tsv) (*.xlsx *.xlsm *.ods *.csv *.tsv "
                                "*.XLSX *.XLSM *.ODS *.CSV *.TSV)")});
    }

    // The real chooser with Qt's own dialog (the offscreen platform has no native one): the
    // filter is taken, several files come back in order, upper-case extensions included.
    void realDialog() {
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("a", 14));
        testsupport::writeFile((folder + "/B.XLSX").toStdString(), "x");
        MyHomePage page;
        page.show();
        QString filters, directory;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        // Polls until the dialog shows, then fills it in and accepts it.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &page, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            poll.stop();
            filters = dialog->nameFilters().join('|');
            mode = dialog->fileMode();
            dialog->setDirectory(folder);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(R"("a.csv" "B.XLSX")");
            QMetaObject::invokeMethod(dialog, "accept");  // protected in QFileDialog
        });
        poll.start();
        ConsoleCapture console;
        page._on_SelectSpreadsheet();
        QCOMPARE(filters, MyHomePage::fileFilter());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(page.spreadsheet(), (QStringList{folder + "/a.csv", folder + "/B.XLSX"}));
        QVERIFY(page.chosenSection()->isVisible());
    }

    void cancelChangesNothing() {
        Harness h;
        ConsoleCapture console;
        h.choose({});
        QCOMPARE(h.filters.size(), 1);
        verifyOnlyVisible(h, h.page->chooseSection());
        QVERIFY(h.page->spreadsheet().isEmpty());
        QCOMPARE(console.text(), std::string());
    }

    void choosingTwoFiles() {
        Harness h;
        ConsoleCapture console;
        h.choose({QStringLiteral("/a.csv"), QStringLiteral("/b.csv")});
        verifyOnlyVisible(h, h.page->chosenSection());
        QCOMPARE(h.page->spreadsheet(), (QStringList{QStringLiteral("/a.csv"), QStringLiteral("/b.csv")}));
        QCOMPARE(h.page->chosenSection()->findChildren<QLabel*>().first()->text(), QStringLiteral("gekozen briefingen:"));
        QCOMPARE(h.page->chosenFilesLabel()->text(), QStringLiteral("File: '/a.csv'\nFile: '/b.csv'"));
        QCOMPARE(buttonText(h.page->makeButton()), QStringLiteral("maak de upload files"));
        QVERIFY(h.page->makeButton()->isEnabled());
        QCOMPARE(h.page->focusWidget(), h.page->makeButton());
        QCOMPARE(console.text(), std::string("[File: '/a.csv', File: '/b.csv']\n"));
    }

    void pageGoneWhileDialogOpen() {
        auto* page = new MyHomePage;
        QPointer<MyHomePage> watch(page);
        page->setChooser([page](QWidget*, const QString&) {
            delete page;
            return QStringList{QStringLiteral("/a.csv")};
        });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        QVERIFY(watch.isNull());
        QCOMPARE(console.text(), std::string("[File: '/a.csv']\n"));
    }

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
        QTest::mouseClick(h.page->makeButton(), Qt::LeftButton);

        verifyOnlyVisible(h, h.page->finishSection());
        QCOMPARE(h.page->finishLabel()->text(), message);
        QCOMPARE(h.page->finishMsg(), message);
        QVERIFY(h.warnings.isEmpty());
        QVERIFY(h.page->finishTimer()->isActive());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QFile::exists(folder + "/briefing_plan.txt"), written);

        QTRY_VERIFY_WITH_TIMEOUT(h.page->chooseSection()->isVisible(), 2000);
        verifyOnlyVisible(h, h.page->chooseSection());
        QCOMPARE(h.page->focusWidget(), h.page->chooseButton());
        // Neither the list nor the message is cleared; the next run replaces them.
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/plan.csv"});
        QCOMPARE(h.page->finishMsg(), message);
    }

    void filesFromTwoFoldersLandInFirst() {
        const QString first = folderWith(QStringLiteral("a.csv"), csvRow("a", 14));
        const QString second = folderWith(QStringLiteral("b.csv"), csvRow("b", 14));
        Harness h;
        h.choose({first + "/a.csv", second + "/b.csv"});
        QTest::mouseClick(h.page->makeButton(), Qt::LeftButton);
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(QFile::exists(first + "/briefing_a.txt"));
        QVERIFY(QFile::exists(first + "/briefing_b.txt"));
        QVERIFY(!QFile::exists(second + "/briefing_b.txt"));
    }

    void finishTimerIsFourSecondsOneShot() {
        MyHomePage page;
        QCOMPARE(page.finishTimer()->interval(), 4000);
        QVERIFY(page.finishTimer()->isSingleShot());
        // A child of the page: it goes with the page and cannot fire into a destroyed window.
        QCOMPARE(page.finishTimer()->parent(), &page);
    }

    void windowClosedDuringResult() {
        const QString folder = folderWith(QStringLiteral("c.csv"), csvRow("c", 14));
        auto* page = new MyHomePage;
        page->setChooser([folder](QWidget*, const QString&) { return QStringList{folder + "/c.csv"}; });
        page->setFinishInterval(30);
        page->show();
        page->_on_SelectSpreadsheet();
        page->_on_makeBriefingFiles();
        QVERIFY(page->finishTimer()->isActive());
        const QPointer<QTimer> timer = page->finishTimer();
        delete page;
        // The timer went with the page, so it cannot fire into freed memory; the wait lets a stray
        // timeout arrive, which the sanitizer run would report.
        QVERIFY(timer.isNull());
        QTest::qWait(100);
    }

    void failingFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("blockTarget");
        QTest::addColumn<QString>("reason");
        QTest::newRow("invalid row") << "bad.csv" << "ab\"c,d\n" << false << "Invalid row!";
        QTest::newRow("unclosed quote") << "bad.csv" << "\"open\nmore\n" << false << "incomplete or invalid last row";
        QTest::newRow("unsupported") << "bad.xls" << "x" << false << "Unhandled format '.xls'.";
        // A folder where the briefing file should go makes the write fail, even for root.
        QTest::newRow("write fails") << "good.csv" << csvRow("h", 14) << true << "Is a directory";
    }

    void failingFile() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, blockTarget);
        QFETCH(QString, reason);
        const QString folder = folderWith(name, content);
        const QString first = folder + "/first.csv";
        const QString bad = folder + '/' + name;
        testsupport::writeFile(first.toStdString(), csvRow("f", 14).toStdString());
        if (blockTarget) QVERIFY(QDir(folder).mkdir("briefing_" + QFileInfo(name).completeBaseName() + ".txt"));

        Harness h;
        h.choose({first, bad});
        const QStringList before = h.page->spreadsheet();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(reason)));
        QTest::mouseClick(h.page->makeButton(), Qt::LeftButton);

        verifyOnlyVisible(h, h.page->chosenSection());
        QCOMPARE(h.page->spreadsheet(), before);
        QVERIFY(h.page->makeButton()->isEnabled());
        QVERIFY(h.page->finishMsg().isEmpty());
        QVERIFY(!h.page->finishTimer()->isActive());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.warnings[0].title, QStringLiteral("Plimo - briefing generator"));
        QVERIFY2(h.warnings[0].text.contains(QDir::toNativeSeparators(bad)), qPrintable(h.warnings[0].text));
        QVERIFY2(h.warnings[0].text.contains(reason), qPrintable(h.warnings[0].text));
        // The file before the failing one keeps its briefing file.
        QVERIFY(QFile::exists(folder + "/briefing_first.txt"));

        // Pressing again repeats the whole list.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(reason)));
        QTest::mouseClick(h.page->makeButton(), Qt::LeftButton);
        QCOMPARE(h.warnings.size(), 2);
        verifyOnlyVisible(h, h.page->chosenSection());
    }

    void dragAndDrop_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("two csv") << QStringList{"/d/a.csv", "/d/b.tsv"} << true << QStringList{"/d/a.csv", "/d/b.tsv"};
        QTest::newRow("upper case") << QStringList{"/d/Rapport.XLSX", "/d/x.Ods"} << true
                                    << QStringList{"/d/Rapport.XLSX", "/d/x.Ods"};
        QTest::newRow("others left out") << QStringList{"/d/a.txt", "/d/b.xlsm", "/d/c.xls"} << true
                                         << QStringList{"/d/b.xlsm"};
        QTest::newRow("nothing supported") << QStringList{"/d/a.txt", "/d/noext"} << false << QStringList{};
        QTest::newRow("no files") << QStringList{} << false << QStringList{};
    }

    void dragAndDrop() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(QStringList, chosen);
        Harness h;
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : dropped) urls << QUrl::fromLocalFile(path);
        if (!urls.isEmpty()) mime.setUrls(urls);
        else mime.setText(QStringLiteral("just text"));

        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);

        ConsoleCapture console;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted) {
            verifyOnlyVisible(h, h.page->chosenSection());
            QCOMPARE(h.page->spreadsheet(), chosen);
            QStringList references;
            for (const QString& path : chosen) references << "File: '" + path + "'";
            QCOMPARE(QString::fromStdString(console.text()), '[' + references.join(", ") + "]\n");
        } else {
            verifyOnlyVisible(h, h.page->chooseSection());
            QVERIFY(h.page->spreadsheet().isEmpty());
            QCOMPARE(console.text(), std::string());
        }
    }

    void dropRefusedOutsideChooseSection() {
        Harness h;
        h.choose({QStringLiteral("/d/first.csv")});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/other.csv"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(h.page->spreadsheet(), QStringList{QStringLiteral("/d/first.csv")});
    }

    void keyboard() {
        const QString folder = folderWith(QStringLiteral("k.csv"), csvRow("k", 14));
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.page->setFinishInterval(50);

        h.nextChoice = {};
        QTest::keyClick(h.page->chooseButton(), Qt::Key_Space);
        QCOMPARE(h.filters.size(), 1);
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 2);

        h.nextChoice = {folder + "/k.csv"};
        QTest::keyClick(h.page->chooseButton(), Qt::Key_Return);
        QCOMPARE(h.filters.size(), 3);
        QVERIFY(h.page->chosenSection()->isVisible());
        QCOMPARE(QApplication::focusWidget(), h.page->makeButton());
        // Ctrl+O does nothing while the choose section is hidden.
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 3);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(h.page->finishMsg(), kCreated);
        QTRY_VERIFY_WITH_TIMEOUT(h.page->chooseSection()->isVisible(), 2000);
        QCOMPARE(QApplication::focusWidget(), h.page->chooseButton());
    }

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
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0xE9, 0x1E, 0x63));

        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTest::keyClick(&app, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!app.isVisible());
    }
};

QTEST_MAIN(WindowTest)
#include "test_window.moc"
