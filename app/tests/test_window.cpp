// Drives the real window with Qt Test under the offscreen platform: the dialog, the warning box,
// the folder opener and (where timing matters) the work are replaced through the page's seams;
// everything else is the code users run.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "application/file_hand_over.hpp"
#include "application/my_app.hpp"
#include "handlers/spreadsheet_handler.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/dialogs.hpp"
#include "pages/elided_label.hpp"
#include "pages/file_check.hpp"
#include "pages/last_folder.hpp"
#include "pages/my_home_page.hpp"
#include "pages/run_failure.hpp"
#include "pages/spreadsheet_drop.hpp"
#include "pages/spreadsheet_files.hpp"
#include "pages/theme.hpp"
#include "pages/warning_dialog.hpp"
#include "pkg_core/korr_paths.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

namespace {

// The tests compare these texts whole with what the page shows, so the spelling here has to follow
// the page letter for letter, "kollommen" included. A changed message in the program means
// changing the constant too. The second is also the result for an empty file, which counts as
// having 0 columns.
const QString kCreated = QStringLiteral("Briefingen zijn aangemaakt");
const QString kColumns = QStringLiteral("Check of het aantal kollommen kloppen!");

// Collects what goes to std::cout while it lives.
class ConsoleCapture {
public:
    // Calling rdbuf with an argument installs the new buffer and hands back the one it replaced,
    // so one expression both redirects std::cout and remembers where it pointed. This relies on
    // _buffer being constructed before _old.
    ConsoleCapture() : _old(std::cout.rdbuf(_buffer.rdbuf())) {}
    // The old buffer goes back before _buffer is destroyed, otherwise std::cout would be left
    // writing into freed memory. Captures that overlap must end in reverse order of their start,
    // which local variables do by themselves.
    ~ConsoleCapture() { std::cout.rdbuf(_old); }
    // Gives a copy of what has been written so far and leaves the buffer as it is, so a second
    // call returns the earlier text again with the new text behind it. A test that wants to see
    // one action's output starts its capture just before that action.
    std::string text() const { return _buffer.str(); }

private:
    // Has to stay declared before _old: members are initialised in order of declaration, and the
    // initialiser of _old already uses this buffer.
    std::ostringstream _buffer;
    std::streambuf* _old;
};

// A copy of what the page handed to its warner. The message comes in by reference and need not
// outlive the call, while the tests read it after the run has ended.
struct Warning {
    QString title;
    QString text;
    QString details;
    bool offerOtherFolder = false;
};

// Takes the keyboard mnemonic out, so that a button labelled "&Kies" compares equal to "Kies" and
// moving the underlined letter breaks no test. Every ampersand goes, so a label that shows a real
// one cannot be checked with this.
QString buttonText(const QPushButton* button) { return button->text().remove(QLatin1Char('&')); }

// The row comes without a line end; callers add "\n" where the file needs one. Commas separate the
// cells, which is why the expected briefing files are made from the same text by replacing each
// comma with a tab.
QString csvRow(const char* prefix, int count) { return QString::fromStdString(testsupport::csvRow(prefix, count)); }

// Reads the items in display order, so that comparing with a list of strings checks order and
// number along with the texts.
QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// The page's widgets, found by their object names rather than through the page.
class PageView {
public:
    // Keeps a plain pointer and looks a widget up again at each call. A view is therefore cheap to
    // make on the spot, but must not be used after its page is gone.
    explicit PageView(const QWidget* page) : _page(page) {}

    QFrame* chooseSection() const { return find<QFrame>("chooseSection"); }
    QFrame* chosenSection() const { return find<QFrame>("chosenSection"); }
    QFrame* finishSection() const { return find<QFrame>("finishSection"); }
    QLabel* chooseTitle() const { return find<QLabel>("chooseTitle"); }
    QLabel* chosenTitle() const { return find<QLabel>("chosenTitle"); }
    QPushButton* chooseButton() const { return find<QPushButton>("chooseButton"); }
    QPushButton* makeButton() const { return find<QPushButton>("makeButton"); }
    QPushButton* backButton() const { return find<QPushButton>("backButton"); }
    QPushButton* stopButton() const { return find<QPushButton>("stopButton"); }
    QPushButton* openFolderButton() const { return find<QPushButton>("openFolderButton"); }
    QPushButton* lastRunFolderButton() const { return find<QPushButton>("lastRunFolderButton"); }
    QPushButton* chooseUnmadeButton() const { return find<QPushButton>("chooseUnmadeButton"); }
    ChosenFileList* fileList() const { return find<ChosenFileList>("chosenFiles"); }
    QLabel* fileCountLabel() const { return find<QLabel>("fileCount"); }
    QLabel* dropNoteLabel() const { return find<QLabel>("dropNote"); }
    QLabel* chooseNoteLabel() const { return find<QLabel>("chooseNote"); }
    ElidedLabel* outFolderLabel() const { return find<ElidedLabel>("outFolder"); }
    QLabel* dropHintLabel() const { return find<QLabel>("dropHint"); }
    QLabel* progressLabel() const { return find<QLabel>("progress"); }
    QProgressBar* progressBar() const { return find<QProgressBar>("progressBar"); }
    QLabel* finishLabel() const { return find<QLabel>("finishMessage"); }
    QLabel* resultDetailsLabel() const { return find<QLabel>("resultDetails"); }
    ElidedLabel* resultFolderLabel() const { return find<ElidedLabel>("resultFolder"); }
    ElidedLabel* lastRunLabel() const { return find<ElidedLabel>("lastRun"); }
    ElidedLabel* lastRunProblemLabel() const { return find<ElidedLabel>("lastRunProblem"); }
    QTimer* finishTimer() const { return find<QTimer>("finishTimer"); }
    // Spreadsheets dragged over the page would be taken.
    bool isDropTarget() const { return find<SpreadsheetDrop>("spreadsheetDrop")->willTake(); }

private:
    // The search goes through the whole tree below the page and matches on type as well as name. A
    // widget that was renamed or given another type ends the test program with a message naming
    // it, rather than with a null pointer somewhere in a test. Since the message takes the class
    // name from the meta object, T needs Q_OBJECT of its own to be named correctly.
    template <typename T>
    T* find(const char* name) const {
        T* found = _page->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) qFatal("The page has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }

    const QWidget* _page;
};

// For tests that make a page or window themselves. Those with a Harness use its member of the same
// name, which views the harness's own page.
PageView ui(const QWidget* page) { return PageView(page); }

// Holds every file's turn of a run until the test lets it go, so that the test sees the page
// while the work is in the middle of a file.
class Gate {
public:
    void release(int files = 1) {
        std::lock_guard<std::mutex> lock(_mutex);
        _permits += files;
        _changed.notify_all();
    }
    // Adds 1048576 permits, more than a test has files, so from here on the worker is not held
    // again. Opening twice is harmless: a test may open the gate and the harness does it once more
    // at the end.
    void open() { release(1 << 20); }
    // Called on the worker's thread. The wait gives up the mutex while it sleeps, so that release
    // can get in, and the condition is tested again after each wake-up, since a wake-up may come
    // without a permit. The permit is taken under the same lock, so it cannot be used twice.
    void pass() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _permits > 0; });
        --_permits;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    // Read and written only with _mutex held. It starts at zero, so the first file already waits.
    int _permits = 0;
};

// The real handler, with a hook after each file's turn is announced.
BriefingGenerator handlerWithPause(std::function<void()> pause) {
    // The hook is captured by value because the returned generator is kept by the page and
    // outlives this call. The list of files must not be empty: the handler is built from its first
    // entry.
    return [pause](const std::vector<std::string>& files, const std::string& outFolder,
                   const briefing::RunObserver& observer) {
        // A copy, so that one callback can be replaced while the progress report and the stop
        // request still go to the page's own observer. Capturing the original by reference below
        // is fine because the run ends before this function returns.
        briefing::RunObserver paused = observer;
        paused.onFile = [&observer, pause](std::size_t index, std::size_t count, const std::string& file) {
            // The page is told first and the pause comes second. In the other order the page would
            // still show the previous file while the test waits for the new one to be announced.
            observer.onFile(index, count, file);
            pause();
        };
        return briefing::SpreadsheetHandler(files.front(), outFolder).run(files, paused);
    };
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    // A page with a recording chooser, warner and folder opener, shown and active.
    struct Harness {
        // Shared with the generator, which runs on the worker's thread: whoever lets go last frees
        // it, so the worker cannot be left waiting on a destroyed mutex.
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        // Declared before the members that its callbacks write to. Members are destroyed in
        // reverse order, so the destructor below has to end the page by hand while those members
        // still exist.
        std::unique_ptr<MyHomePage> page = std::make_unique<MyHomePage>();
        QStringList nextChoice;
        QStringList filters;
        QStringList startFolders;  // where each open-files dialog started
        QList<Warning> warnings;
        // Good for one warning. The warner sets it back to Ok as it answers, so a test that asks
        // for another folder is not asked again without end when the next run fails as well.
        WarningAnswer nextAnswer = WarningAnswer::Ok;
        QStringList openedFolders;
        // What the folder opener reports back: false stands for a desktop without a program that
        // can show a folder.
        bool fileManager = true;
        // An empty string is a cancelled dialog.
        QString nextFolder;  // the folder dialog's answer
        QStringList folderDialogs;

        PageView ui() const { return PageView(page.get()); }

        // The callbacks capture this, so a harness has to stay where it was made and cannot be
        // copied or moved. Each of them records its arguments first and then answers from a member
        // that the test has set beforehand, so no real dialog comes up to block the test.
        Harness() {
            page->setChooser([this](QWidget*, const QString& filter, const QString& folder) {
                filters << filter;
                startFolders << folder;
                return nextChoice;
            });
            page->setWarner([this](QWidget*, const WarningMessage& message) {
                warnings << Warning{message.title, message.text, message.details, message.offerOtherFolder};
                return std::exchange(nextAnswer, WarningAnswer::Ok);
            });
            page->setFolderOpener([this](const QString& folder) {
                openedFolders << folder;
                return fileManager;
            });
            page->setFolderChooser([this](QWidget*, const QString& folder) {
                folderDialogs << folder;
                return nextFolder;
            });
            // The size is set before the page is shown, so the first layout is already the one
            // that the height checks measure. Making the window active lets the focus and the
            // keyboard shortcuts work as they do for a user.
            page->resize(640, 400);
            page->show();
            QApplication::setActiveWindow(page.get());
        }
        ~Harness() {
            // The gate must be opened before the page is destroyed. The page waits for its worker,
            // and a worker held at the gate would wait for this thread: the two would block each
            // other for good, above all when a failed check has left the test early.
            gate->open();  // the page waits for its worker on the way out
            page.reset();
        }
        // The click is handled before mouseClick returns, so the page has taken the choice by the
        // next line. The button has to be on screen; a test that chooses from another section
        // calls _on_SelectSpreadsheet itself or sends Ctrl+O.
        void choose(const QStringList& paths) {
            nextChoice = paths;
            QTest::mouseClick(ui().chooseButton(), Qt::LeftButton);
        }
        // Each file waits for the gate.
        void holdEachFile() {
            // The generator gets the gate and not the harness, so nothing on the worker's thread
            // touches the harness. Call this before the make button is pressed: a run that has
            // begun keeps the generator it started with.
            std::shared_ptr<Gate> held = gate;
            page->setGenerator(handlerWithPause([held] { held->pass(); }));
        }
        // Presses the make button and waits for the worker to report the end.
        bool make() {
            // The waiting keeps the event loop turning, which the worker's reports need to reach
            // the page. False means that 10 seconds went by. True says only that no run is going
            // on, not that it succeeded, so callers still look at the message, the warnings or the
            // files. It must not be used while the gate is holding a file, since nobody would
            // release it.
            QTest::mouseClick(ui().makeButton(), Qt::LeftButton);
            return QTest::qWaitFor([this] { return !page->isWorking(); }, 10000);
        }
    };

    // A fresh folder for each call, so tests do not find each other's briefing files. The path
    // comes back without a slash at the end; callers add one with the file's name. The content is
    // written as UTF-8, which is why tests with exact bytes write their file with QFile instead.
    QString folderWith(const QString& name, const QString& content) {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("window"));
        testsupport::writeFile((folder + '/' + name).toStdString(), content.toStdString());
        return folder;
    }

    // Compares each section's visibility with whether it is the expected one, so one call proves
    // both that this section shows and that the other two do not. A failed comparison returns from
    // this helper only: the test is marked as failed but goes on with its next line.
    static void verifyOnlyVisible(const Harness& h, const QFrame* section) {
        QCOMPARE(h.ui().chooseSection()->isVisible(), section == h.ui().chooseSection());
        QCOMPARE(h.ui().chosenSection()->isVisible(), section == h.ui().chosenSection());
        QCOMPARE(h.ui().finishSection()->isVisible(), section == h.ui().finishSection());
    }

private slots:
    void initTestCase() {
        // The library needs HOME with Documents and Downloads before the first spreadsheet.
        testsupport::tempHome();
        // The application-wide set-up runs once, before a window or page is made and after HOME
        // points to the temporary folder.
        MyApp::setUp(*qApp);
        // The remembered folder goes to a settings file of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(testsupport::makeTempFolder("settings")));
    }
    void cleanupTestCase() { testsupport::removeTempHome(); }

    void startState() {
        Harness h;
        verifyOnlyVisible(h, h.ui().chooseSection());
        QCOMPARE(h.ui().chooseTitle()->text(), QStringLiteral("Kies de briefingen"));
        QCOMPARE(buttonText(h.ui().chooseButton()), QStringLiteral("Kies"));
        QVERIFY(h.ui().chooseButton()->isEnabled());
        // Asks the page, not the application, for the focus widget: the page knows which child
        // would have the focus even while its window is not the active one. Tests that send keys
        // wait for the active window and then ask QApplication.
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
        // These two sections are hidden at the start and have not been laid out, so their real
        // height says nothing yet; their minimum size hint does.
        QVERIFY(h.ui().chosenSection()->minimumSizeHint().height() >= 200);
        QVERIFY(h.ui().finishSection()->minimumSizeHint().height() >= 200);
        // Were hidden sections counted, the page would need at least 80 + 200 + 200 = 480. Staying
        // below 200 shows that only the visible section is measured.
        QVERIFY2(h.page->minimumSizeHint().height() < 200, qPrintable(QString::number(h.page->minimumSizeHint().height())));
        h.choose({QStringLiteral("/x/a.csv")});
        QVERIFY(h.ui().chosenSection()->height() >= 200);
        // The chosen section alone needs 200. Together with the 80 of the choose section it would
        // be 280, so anything less proves that the latter has given up its space.
        QVERIFY(h.page->minimumSizeHint().height() < 280);
    }

    void filterForTheDialog() {
        QCOMPARE(spreadsheet_files::filterLabel(), QStringLiteral("Spreadsheets (xlsx, xlsm, ods, csv, tsv)"));
        Harness h;
        h.choose({});
        // The comparison is with a list of one entry, so it also proves that the click opened the
        // dialog once. The whole filter string is fixed here, the order of the patterns and both
        // spellings of the extensions included.
        QCOMPARE(h.filters, QStringList{QStringLiteral(
                                "Spreadsheets (xlsx, xlsm, ods, csv, tsv) (*.xlsx *.xlsm *.ods *.csv *.tsv "
                                "*.XLSX *.XLSM *.ODS *.CSV *.TSV)")});
    }

    // The real chooser with Qt's own dialog (the offscreen platform has no native one): the
    // filter is taken, several files come back in order, upper-case extensions included, and the
    // file-type box shows the whole label.
    void realDialog() {
        // The second file holds just the letter "x", which is no workbook. That is enough here:
        // choosing takes a file by its name, and its content is judged in the run.
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("a", 14));
        testsupport::writeFile((folder + "/B.XLSX").toStdString(), "x");
        // Made without a harness, because the harness would replace the very chooser that is under
        // test.
        MyHomePage page;
        page.show();
        // The dialog is gone by the time the checks run, so the timer copies what it sees into
        // these variables. The file mode starts with a value that differs from the expected one,
        // so a dialog that was never inspected cannot pass for a right one.
        QString filters, typeText;
        int typeWidth = 0, typeTextWidth = -1;
        QRect dialogFrame;
        QString startFolder;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        // Polls until the dialog shows, then fills it in and accepts it.
        QTimer poll;
        // The call that opens the dialog does not return until it closes, but the dialog runs an
        // event loop of its own, and in that loop the timer still fires. Without it the test would
        // wait for a user.
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &page, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            // Stopped before the dialog is filled in, so that a second timeout cannot act on a
            // dialog that is already closing.
            poll.stop();
            filters = dialog->nameFilters().join('|');
            mode = dialog->fileMode();
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            typeText = types->currentText();
            typeWidth = types->width();
            dialogFrame = dialog->frameGeometry();
            // Read before the next lines move the dialog to the test's own folder; afterwards the
            // folder it started in can no longer be seen.
            startFolder = dialog->directory().absolutePath();
            typeTextWidth = types->fontMetrics().horizontalAdvance(typeText);
            dialog->setDirectory(folder);
            // Names in quotes with a space between them are how the dialog's name field takes
            // several files at once. They are looked up in the folder set one line earlier.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(R"("a.csv" "B.XLSX")");
            QMetaObject::invokeMethod(dialog, "accept");  // protected in QFileDialog
        });
        poll.start();
        ConsoleCapture console;
        // Asked before the dialog opens. Accepting files changes the remembered folder, so the
        // same question afterwards would give the folder of this test.
        const QString expectedStart = last_folder::startFolder();
        page._on_SelectSpreadsheet();
        QCOMPARE(filters, spreadsheet_files::dialogFilter());
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        QCOMPARE(typeText, spreadsheet_files::filterLabel());
        // Where the screen leaves room for it, the file-type box shows the whole label; on a small
        // screen the dialog keeps within the screen first.
        if (dialogs::roomOnScreen(&page).width() >= 640)
            QVERIFY2(typeWidth > typeTextWidth, qPrintable(QStringLiteral("%1 <= %2").arg(typeWidth).arg(typeTextWidth)));
        // The frame geometry includes the title bar and borders, so the check covers the whole
        // window and not just its content.
        const QRect available = page.screen()->availableGeometry();
        QVERIFY2(available.contains(dialogFrame), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                                 .arg(dialogFrame.x()).arg(dialogFrame.y())
                                                                 .arg(dialogFrame.width()).arg(dialogFrame.height())
                                                                 .arg(available.width()).arg(available.height())));
        QCOMPARE(startFolder, expectedStart);
        QCOMPARE(page.spreadsheet(), (QStringList{folder + "/a.csv", folder + "/B.XLSX"}));
        QVERIFY(ui(&page).chosenSection()->isVisible());
    }

    // The dialog starts in the folder last chosen from, across starts of the page; before any
    // choice, or once that folder is gone, in the user's Documents folder.
    void rememberedFolder() {
        // Earlier tests have chosen files too, and their folder is still in the shared settings.
        // Only an emptied store shows what happens before the first choice.
        QSettings().clear();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QFileInfo(documents).isDir());
        const QString folder = folderWith(QStringLiteral("a.csv"), csvRow("h", 14));
        {
            // Each block with its own harness stands for one start of the program: the page goes
            // at the closing brace, so what the next block finds can only have come from the
            // settings.
            Harness h;
            h.choose({});
            h.choose({folder + "/a.csv"});
            // Both dialogs started in Documents: the first was cancelled and left nothing behind,
            // and the second recorded its start before its choice was made.
            QCOMPARE(h.startFolders, (QStringList{documents, documents}));
        }
        // Pending changes are written out first, because the next line reads the file through a
        // separate object with the ini format.
        QSettings().sync();
        QSettings stored(QSettings().fileName(), QSettings::IniFormat);
        // Proves that the redirection in initTestCase took effect, so that the test is not reading
        // or changing the user's real settings.
        QVERIFY2(stored.fileName().startsWith(QDir::tempPath()), qPrintable(stored.fileName()));
        QCOMPARE(stored.value("dialog/lastFolder").toString(), folder);
        {
            Harness h;
            h.choose({});
            QCOMPARE(h.startFolders, QStringList{folder});
        }
        // The remembered path stays in the settings while the folder itself disappears, which is
        // the case that the last block looks at.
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
        // An accepted choice is printed to the console; silence here shows that the cancelled
        // dialog was not taken for an empty list of files.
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

    // A deep folder in the result and in the line about the last run does not widen the window.
    void longFolderInResult() {
        // The repeated part of 42 characters ends in a slash, so this makes five folders inside
        // each other, 210 characters deep. The path itself then ends in a slash too, and file
        // names are added to it without one.
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("deep")) + "/" +
                               QString("een heel lange mapnaam voor de briefingen/").repeated(5);
        QVERIFY(QDir().mkpath(folder));
        testsupport::writeFile((folder + "plan.csv").toStdString(), (csvRow("h", 14) + "\n").toStdString());
        MyApp window;
        window.show();
        MyHomePage* page = window.homePage();
        page->setFinishInterval(100);
        // Taken before the run, while no folder is shown anywhere. The two comparisons below hold
        // the result section and the later line about the last run to the same width.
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

    void pageGoneWhileDialogOpen() {
        // Made with new because the chooser deletes it. This is what happens when the window goes
        // away while a dialog's own event loop is still running: _on_SelectSpreadsheet comes back
        // from the dialog into a page that no longer exists.
        auto* page = new MyHomePage;
        QPointer<MyHomePage> watch(page);
        page->setChooser([page](QWidget*, const QString&, const QString&) {
            // From here on the page's members are gone. The answer is built from a literal, and
            // the page's own code may not touch itself either after it receives the answer.
            delete page;
            return QStringList{QStringLiteral("/a.csv")};
        });
        ConsoleCapture console;
        page->_on_SelectSpreadsheet();
        QVERIFY(watch.isNull());
        // The choice is still printed although there is no page left to show it. A sanitizer build
        // would report any use of the destroyed page on the way here.
        QCOMPARE(console.text(), std::string("[File: '/a.csv']\n"));
    }

    // The column names and types have to match the QFETCH lines of the test: a wrong one ends the
    // test at run time, not while compiling.
    void makeBriefingFiles_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        // Both rows have 14 cells, so the file passes the column rule and its briefing file is
        // written. The next two rows of the table break the rule with 13 cells and with none, and
        // leave no briefing file.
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
        // Short enough to see the page return by itself, yet long enough for the checks on the
        // result section, which come right after the run.
        h.page->setFinishInterval(50);
        h.choose({folder + "/plan.csv"});
        QVERIFY(h.make());

        verifyOnlyVisible(h, h.ui().finishSection());
        QCOMPARE(h.ui().finishLabel()->text(), message);
        QCOMPARE(h.page->finishMsg(), message);
        QVERIFY(h.warnings.isEmpty());
        QVERIFY(h.ui().finishTimer()->isActive());
        // The briefing file is named after the spreadsheet and stands beside it: plan.csv gives
        // briefing_plan.txt in the same folder.
        QCOMPARE(QFile::exists(folder + "/briefing_plan.txt"), written);

        // The limit of 2 seconds lies below the 4 seconds that the page uses by default, so a page
        // that ignored the set interval would fail here.
        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QCOMPARE(h.page->focusWidget(), h.ui().chooseButton());
        // Neither the list nor the message is cleared; the next run replaces them.
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/plan.csv"});
        QCOMPARE(h.page->finishMsg(), message);
    }

    void filesFromTwoFoldersLandInFirst() {
        // Neither content ends with a line break, so the test also has the last row of a file end
        // without one.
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
                                     << "b.csv heeft 13 kolommen in plaats van 14.\n"
                                        "Daarna niet gemaakt: c.csv, d.csv.\n"
                                        "1 briefing gemaakt in de map:"
                                     << "Vorige keer: 1 briefing in de map %1" << "b.csv had 13 kolommen"
                                     << QStringList{"b.csv", "c.csv", "d.csv"};
        QTest::newRow("first breaks rule") << QStringList{QString()} << kColumns
                                           << "a.csv heeft 0 kolommen in plaats van 14.\nGeen briefing gemaakt."
                                           << "Vorige keer: geen briefing in de map %1" << "a.csv had 0 kolommen"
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
            // Index 0 gives a.csv, index 1 b.csv and so on. The expected texts in the table rely
            // on these names.
            paths << folder + '/' + QChar('a' + i) + ".csv";
            testsupport::writeFile(paths.last().toStdString(), contents[i].toStdString());
        }
        Harness h;
        h.page->setFinishInterval(100);
        h.choose(paths);
        QVERIFY(h.make());

        QCOMPARE(h.ui().finishLabel()->text(), message);
        QCOMPARE(h.ui().resultDetailsLabel()->text(), details);
        QCOMPARE(h.ui().resultFolderLabel()->fullText(), QDir::toNativeSeparators(folder));
        QVERIFY(h.ui().openFolderButton()->isVisible());
        QTest::mouseClick(h.ui().openFolderButton(), Qt::LeftButton);
        // The opener receives the path as the program holds it, with forward slashes; only the
        // label and the tooltip show it in the platform's own form.
        QCOMPARE(h.openedFolders, QStringList{folder});

        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        QVERIFY(h.ui().lastRunLabel()->isVisible());
        // The line about the last run names just the folder's last part. The whole path is in the
        // button's tooltip, checked below.
        QCOMPARE(h.ui().lastRunLabel()->fullText(), summary.arg(QFileInfo(folder).fileName()));
        QCOMPARE(h.ui().lastRunProblemLabel()->fullText(), problem);
        QCOMPARE(h.ui().lastRunProblemLabel()->isVisible(), !problem.isEmpty());
        QCOMPARE(h.ui().lastRunFolderButton()->toolTip(), QDir::toNativeSeparators(folder));
        QTest::mouseClick(h.ui().lastRunFolderButton(), Qt::LeftButton);
        QCOMPARE(h.openedFolders, (QStringList{folder, folder}));

        QCOMPARE(h.ui().chooseUnmadeButton()->isVisible(), !unmade.isEmpty());
        // The remaining steps press a button that is hidden when nothing was left unmade, so those
        // rows end here.
        if (unmade.isEmpty()) return;
        QCOMPARE(buttonText(h.ui().chooseUnmadeButton()), QStringLiteral("Niet gemaakte bestanden opnieuw kiezen"));
        // Begun only now, since the first choice of this test has already been printed and must
        // not be mistaken for the second one.
        ConsoleCapture console;
        QTest::mouseClick(h.ui().chooseUnmadeButton(), Qt::LeftButton);
        verifyOnlyVisible(h, h.ui().chosenSection());
        QStringList expected;
        for (const QString& name : unmade) expected << folder + '/' + name;
        QCOMPARE(h.page->spreadsheet(), expected);
        // The single entry comes from the first choice: the files were put back in the list
        // without asking the user.
        QCOMPARE(h.filters.size(), 1);  // no dialog
        QVERIFY(console.text().find("File: '" + expected.first().toStdString() + "'") != std::string::npos);
    }

    void finishTimerIsFourSecondsOneShot() {
        MyHomePage page;
        // The real interval, which is why no harness and no shorter setting is used. Elsewhere the
        // tests shorten it so as not to wait, or lengthen it to keep the result on screen.
        QCOMPARE(ui(&page).finishTimer()->interval(), 4000);
        QVERIFY(ui(&page).finishTimer()->isSingleShot());
        // Within the page: it goes with the page and cannot fire into a destroyed window.
        QObject* owner = ui(&page).finishTimer()->parent();
        while (owner != nullptr && owner != &page) owner = owner->parent();
        QCOMPARE(owner, &page);
    }

    void windowClosedDuringResult() {
        const QString folder = folderWith(QStringLiteral("c.csv"), csvRow("c", 14));
        // On the heap, so that it can be destroyed at a chosen moment, namely while the timer is
        // still counting down.
        auto* page = new MyHomePage;
        page->setChooser([folder](QWidget*, const QString&, const QString&) { return QStringList{folder + "/c.csv"}; });
        page->setFinishInterval(200);
        page->show();
        page->_on_SelectSpreadsheet();
        page->_on_makeBriefingFiles();
        QTRY_VERIFY(ui(page).finishTimer()->isActive());
        // The guarded pointer turns null when the timer is destroyed, so the test can ask about
        // the timer after its page is gone without touching freed memory.
        const QPointer<QTimer> timer = ui(page).finishTimer();
        delete page;
        // The timer went with the page, so it cannot fire into freed memory; the wait lets a stray
        // timeout arrive, which the sanitizer run would report.
        QVERIFY(timer.isNull());
        QTest::qWait(100);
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
        // The generator must be in place before the button is pressed. The press is a plain click
        // and not make(), which would wait for the end of a run that stands still.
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
        // Checked without letting the event loop turn first, so the page has to show the first
        // file as soon as the button is pressed.
        QCOMPARE(h.ui().progressLabel()->text(), QStringLiteral("Bezig met 1 van 3: week12.csv"));
        QCOMPARE(h.page->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!QGuiApplication::overrideCursor());  // no application-wide wait cursor

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        // Ten ticks of 5 ms need an event loop that keeps turning for some 50 ms. If the work ran
        // on this thread, the held file would block the test here.
        ticker.start(5);
        QTRY_VERIFY(ticks >= 10);  // the first file is still held
        QVERIFY(h.page->isWorking());
        QVERIFY(!h.page->grab().isNull());

        // Neither a second press nor the way back does anything meanwhile.
        h.page->_on_makeBriefingFiles();
        h.page->_on_ChooseOtherFiles();
        QVERIFY(h.ui().chosenSection()->isVisible());

        // One permit lets the first file finish; the worker then announces the second and stops at
        // the gate again, so the label and the bar can be read at rest.
        h.gate->release();
        QTRY_COMPARE(h.ui().progressLabel()->text(), QStringLiteral("Bezig met 2 van 3: week13.csv"));
        // Each file counts for 100 steps. With one of three files done and the second not yet
        // reporting, the bar stands at 100 of 300.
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
        // The reader has come to 401 of 1000, shown as 40 %. For a single file that is 40 of 100.
        // For the second of two files the finished first one adds its 100, which gives 140 of 200.
        QTest::newRow("one file") << 1 << 100 << 40 << "Bezig met 1 van 1: f0.csv (40 %)";
        QTest::newRow("second of two") << 2 << 200 << 140 << "Bezig met 2 van 2: f1.csv (40 %)";
    }

    void progressWithinFile() {
        QFETCH(int, count);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, label);
        Harness h;
        // A separate copy of the pointer, so that the generator on the worker's thread does not
        // reach into the harness.
        std::shared_ptr<Gate> gate = h.gate;
        // Stands in for the handler and reads no file, so the paths need not exist and the
        // reported amounts are exactly known.
        h.page->setGenerator([gate](const std::vector<std::string>& files, const std::string&,
                                    const briefing::RunObserver& observer) {
            briefing::RunDetails details;
            for (std::size_t i = 0; i < files.size(); ++i) {
                observer.onFile(i, files.size(), files[i]);
                // The reports come quickly after one another and differ by little in places. The
                // last, 401 of 1000, is what the page must end up showing, and it must be rounded
                // down to the 40 in the table.
                for (std::uint64_t done : {0, 100, 399, 400, 401}) observer.onProgress(done, 1000);
                // Only the last file waits, after its final report. The files before it run
                // through, so the label settles on the file that the table describes.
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
        // For one file the maximum is 0 until the first report, which Qt draws as a moving bar
        // without a value. With two files the number of files already gives the bar its length, so
        // it starts at 200.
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
        // With the heading this makes 3001 rows, so that a file cut off halfway would show clearly
        // in the comparison at the end.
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
            // As in handlerWithPause, the copy keeps the page's other callbacks; here the stop
            // request is what ends the waiting, so no gate is needed.
            briefing::RunObserver held = observer;
            // Index 0 runs through. Index 1 is held until the page asks for a stop, which fixes
            // the moment of quitting: one file is done, one is in hand and six have not begun. The
            // loop sleeps between questions so as not to keep a processor busy.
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
        // Quitting begins only once the second file is known to be in hand. Any earlier, the
        // number of files written would depend on luck.
        QTRY_COMPARE(ui(page).progressLabel()->text(), QStringLiteral("Bezig met 2 van 8: file1.csv"));

        if (closeWindow) {
            // Closing asks the run to stop but does not hide the window yet. It disappears once
            // the file in hand is finished, and by then the page must no longer be working.
            window->close();
            QVERIFY(window->isVisible());  // until the file in hand is done
            QTRY_VERIFY(!window->isVisible());
            QVERIFY(!page->isWorking());
            delete window;
        } else {
            // Without a close first, the destructor itself has to ask for the stop and wait for
            // the worker, whose callbacks still refer to the page.
            delete window;
        }
        QVERIFY(watch.isNull());

        int written = 0;
        // Hidden files are listed as well, since a temporary file whose name starts with a dot
        // would otherwise be overlooked. The input files are in the same folder and are skipped by
        // their names.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(!name.startsWith('.'), qPrintable("temporary file left: " + name));
            if (!name.startsWith(QStringLiteral("briefing_"))) continue;
            ++written;
            QCOMPARE(QString::fromStdString(testsupport::readFile((folder + '/' + name).toStdString())), expected);
        }
        // file0 was finished before the quit and file1 was in hand. More than two would mean that
        // the stop was ignored, fewer that the file in hand was given up.
        QCOMPARE(written, 2);  // the file in hand was finished, the run went no further
    }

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
        // selected; without a file to blame the button to try again has the focus.
        QCOMPARE(h.page->focusWidget(), inFile ? static_cast<QWidget*>(h.ui().fileList()) : h.ui().makeButton());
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

    // Taking files out one by one: the list follows, and the last one out leads back to choosing.
    // Nothing can be taken out while a run works on the list.
    void removeFiles() {
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.choose({QStringLiteral("/d/a.csv"), QStringLiteral("/d/b.csv")});
        ChosenFileList* list = h.ui().fileList();
        list->setFocus();
        // Row 1 is /d/b.csv. The files do not exist, which does not matter for editing the list.
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(h.page->spreadsheet(), QStringList{QStringLiteral("/d/a.csv")});
        QCOMPARE(QApplication::focusWidget(), list);
        // The context menu does the same.
        QTimer poll;
        // The context menu blocks in an event loop of its own until it closes, so a timer that was
        // started beforehand has to find it and pick the action.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, h.page.get(), [&poll] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            poll.stop();
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("Uit de lijst halen"));
            menu->actions().first()->trigger();
            // Triggering the action from code does not close the menu by itself, and as long as it
            // is open the sendEvent below does not return.
            menu->close();
        });
        poll.start();
        const QPoint onRow = list->visualItemRect(list->item(0)).center();
        // The event carries the position twice: within the viewport, to find the row, and on the
        // screen, to place the menu. The middle of the row's rectangle is sure to lie on the item.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, list->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.page->spreadsheet().isEmpty());

        const QString folder = folderWith(QStringLiteral("w.csv"), csvRow("h", 14));
        h.choose({folder + "/w.csv", folder + "/w.csv"});
        // The same path was given twice and is listed once.
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/w.csv"});
        h.holdEachFile();
        QTest::mouseClick(h.ui().makeButton(), Qt::LeftButton);
        list->setCurrentRow(0);
        // The signal is sent without a key press, so that whatever the list widget does with keys
        // during a run plays no part. The page itself has to ignore the request while the worker
        // uses the list.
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
        // The third path names the first file in another spelling. It is recognised once the "./"
        // is worked out, and the entry that came first keeps its place and its text.
        h.choose({folder + "/a.csv", folder + "/b.csv", folder + "/./a.csv"});
        QCOMPARE(h.page->spreadsheet(), (QStringList{folder + "/a.csv", folder + "/b.csv"}));
        QCOMPARE(h.ui().fileList()->count(), 2);
        QVERIFY(h.make());
        QCOMPARE(h.page->finishMsg(), kCreated);
        QVERIFY(h.warnings.isEmpty());

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder + "/b.csv"), QUrl::fromLocalFile(folder + "/b.csv")});
        // The drop is tried from the choose section, so the test first waits until the result has
        // made way for it.
        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 5000);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        // The note and the mouse play no part here: the same address came in twice and one entry
        // is left, just as with the dialog.
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/b.csv"});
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
            << "%1 is geen werkmap die gelezen kan worden, ook al zegt de naam dat. Bewaar het bestand opnieuw als "
               "xlsx of ods."
            << "^Unsupported: Spreadsheet format unsupported\n";
        const std::string damaged = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets><sheet"}});
        QTest::newRow("damaged workbook")
            << QStringList{"plan.xlsx"} << QStringList{QString::fromLatin1(damaged.data(), qsizetype(damaged.size()))}
            << "De werkmap %1 is beschadigd, onvolledig of te groot en kan niet gelezen worden. Open en bewaar hem "
               "opnieuw in uw spreadsheetprogramma."
            << "^(Format|State|MissingValue|Range|Exception): .+";
        // An interrupted download: the package's start without its end. Saving it again cannot help.
        const std::string whole = testsupport::buildZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        const std::string cut = whole.substr(0, whole.size() / 2);
        QTest::newRow("package cut short")
            << QStringList{"plan.xlsx"} << QStringList{QString::fromLatin1(cut.data(), qsizetype(cut.size()))}
            << "%1 is beschadigd of onvolledig, bijvoorbeeld doordat het downloaden werd onderbroken. Vraag een "
               "nieuw exemplaar van het bestand of download het opnieuw, en kies dat."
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
        // The line is 0 where the failure is not tied to one, and the sentence then names no line.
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
            << "a.csv is beveiligd met een wachtwoord en kan daarom niet gelezen worden. Bewaar het in uw "
               "spreadsheetprogramma zonder wachtwoord en kies het opnieuw.";
        QTest::newRow("old Excel format")
            << int(core::Reason::LegacyExcelWorkbook) << 0
            << "a.csv is in het oude Excel-formaat, dat niet gelezen kan worden. Open het in uw spreadsheetprogramma, "
               "bewaar het als .xlsx en kies dat bestand.";
    }

    void reasonAndLineReachTheWarning() {
        QFETCH(int, reason);
        QFETCH(int, line);
        QFETCH(QString, lead);
        Harness h;
        // The return type is written out because this generator ends by throwing and has no return
        // statement to take it from.
        h.page->setGenerator([reason, line](const std::vector<std::string>& files, const std::string&,
                                            const briefing::RunObserver& observer) -> briefing::RunDetails {
            // Announced before the throw, as in a real run, so that the page knows which file the
            // failure belongs to.
            observer.onFile(0, files.size(), files.front());
            // Thrown on the worker's thread. The test passes only if the reason and the line are
            // carried over to the page together with the text; the text alone holds neither.
            throw core::GeneralException("the library's text", {core::Reason(reason), line});
        });
        h.choose({QStringLiteral("/nowhere/a.csv")});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("the library's text"));
        QVERIFY(h.make());
        QCOMPARE(h.warnings.size(), 1);
        QCOMPARE(h.warnings[0].text.section("\n\n", 0, 0), lead);
        // The kind of error comes first in the details, followed by the library's own words.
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
        // The helper makes the folder with an empty file, which is then filled with exact bytes,
        // so that the line ends under test stay as they are in the table.
        const QString path = folderWith(QStringLiteral("q.csv"), QString()) + "/q.csv";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the run, since the bytes may otherwise still be in the buffer when the
        // worker reads the file.
        file.close();
        Harness h;
        h.page->setFinishInterval(60000);
        h.choose({path});
        if (line > 0) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("incomplete or invalid last row"));
        QVERIFY(h.make());
        // The row has two cells and breaks the column rule, so the run does not succeed, but that
        // is shown as a result and brings no warning.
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
        QCOMPARE(h.warnings[0].text, "Deze twee bestanden zouden allebei de briefing briefing_week13.txt schrijven, zodat "
                                     "de ene briefing de andere zou vervangen:\n" +
                                         QDir::toNativeSeparators(chosen[1]) + '\n' + QDir::toNativeSeparators(chosen[2]) +
                                         "\nEr is niets geschreven. Geef de bestanden verschillende namen.");
        QVERIFY(h.warnings[0].details.startsWith("Exception: "));
        QVERIFY(!QFile::exists(folder + "/briefing_first.txt"));
        QVERIFY(!QFile::exists(folder + "/briefing_week13.txt"));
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
        // Choosing the file does not read it, so the rows without an error still see a normal
        // list.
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
        // Back at the start the focus is on the choose button again, so a user who works with the
        // keyboard can go on at once.
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
        h.choose({folder + "/other.csv"});
        QCOMPARE(h.page->spreadsheet(), QStringList{folder + "/other.csv"});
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
               "Niet toegevoegd: c.xls is in het oude Excel-formaat. Bewaar het in uw spreadsheetprogramma als .xlsx.";
        // Every file refused: the drop is still taken, so that the note can say why.
        QTest::newRow("nothing supported") << QStringList{"/d/a.txt", "/d/noext"} << true << false << QStringList{}
                                           << "Niet toegevoegd, want geen spreadsheet: a.txt, noext";
        QTest::newRow("only old Excel") << QStringList{"/d/x.xls", "/d/y.XLS"} << true << false << QStringList{}
                                        << "Niet toegevoegd: x.xls, y.XLS zijn in het oude Excel-formaat. Bewaar ze "
                                           "in uw spreadsheetprogramma als .xlsx.";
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
        // With an empty list no addresses are set at all, so the drag carries text alone.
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
        // The drag leaves the page without a drop, and the page must stop inviting. The enter
        // event is then sent again, because a real drop always follows an enter.
        QDragLeaveEvent leave;
        QApplication::sendEvent(h.page.get(), &leave);
        QVERIFY(!h.ui().isDropTarget());
        QApplication::sendEvent(h.page.get(), &enter);

        ConsoleCapture console;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.page.get(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        // After the drop the invitation is withdrawn as well, whether or not there was a file to
        // take.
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

    void keyboard() {
        const QString folder = folderWith(QStringLiteral("k.csv"), csvRow("k", 14));
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.page.get()));
        h.page->setFinishInterval(50);

        h.nextChoice = {};
        // The number of recorded filters counts how often the dialog was opened. An empty answer
        // leaves the page where it was, so several keys can be tried one after another.
        QTest::keyClick(h.ui().chooseButton(), Qt::Key_Space);
        QCOMPARE(h.filters.size(), 1);
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 2);

        // The file does not exist; it is there to be listed and then replaced before anything is
        // run.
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

        // The Enter key of the number pad, which Qt reports as another key than the Return used
        // above. It is sent to whatever has the focus, so the test fails if that is not the make
        // button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTRY_COMPARE(h.page->finishMsg(), kCreated);
        QTRY_VERIFY_WITH_TIMEOUT(h.ui().chooseSection()->isVisible(), 2000);
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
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
                               QString("/een/heel/lange/map/").repeated(40), true};
        WarningDialog box(&window, message);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(available.contains(box.frameGeometry()), qPrintable(inside(box.frameGeometry())));
        box.detailsButton()->click();
        QApplication::processEvents();
        QVERIFY(box.detailsView()->isVisible());
        QVERIFY2(available.contains(box.frameGeometry()), qPrintable(inside(box.frameGeometry())));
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
                                     QStringLiteral("Exception: x\n\nBestand: /d/plan.csv"), offerOtherFolder};
        WarningDialog box(&parent, message);
        QCOMPARE(box.windowTitle(), MyApp::title());
        QCOMPARE(box.textLabel()->text(), message.text);
        QVERIFY(box.textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(box.detailsView()->toPlainText(), message.details);
        // The button does not exist when no other folder is offered, so code that uses it has to
        // test for null.
        QCOMPARE(box.otherFolderButton() != nullptr, offerOtherFolder);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(QApplication::focusWidget(), box.okButton());
        QVERIFY(!box.detailsView()->isVisible());
        if (openDetails) {
            // The focus is set by hand because a click does not move it on every platform. The
            // difficult case is wanted here: a focused button normally takes Return for itself.
            box.detailsButton()->setFocus();
            QTest::mouseClick(box.detailsButton(), Qt::LeftButton);
            QVERIFY(box.detailsView()->isVisible());
            QCOMPARE(box.detailsButton()->text(), QStringLiteral("Details verbergen"));
            QCOMPARE(QApplication::focusWidget(), box.detailsButton());
        }
        // Goes to the widget with the focus, as a real key press does. With the details open that
        // is their button, and the box must still close with OK instead of folding the details
        // again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QCOMPARE(box.answer(), WarningAnswer::Ok);
    }

    void warningAnswers_data() {
        QTest::addColumn<bool>("clickOtherFolder");
        QTest::newRow("OK") << false;
        QTest::newRow("Andere map kiezen") << true;
    }

    void warningAnswers() {
        QFETCH(bool, clickOtherFolder);
        QWidget parent;
        parent.show();
        QTimer poll;
        // The warning blocks until it is answered, so the answer has to come from a timer that
        // runs inside the box's own event loop.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &parent, [&] {
            auto* box = qobject_cast<WarningDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll.stop();
            QCOMPARE(box->otherFolderButton()->text(), QStringLiteral("Andere map kiezen…"));
            (clickOtherFolder ? box->otherFolderButton() : box->okButton())->click();
        });
        poll.start();
        // The real function is called here, not the harness's recorder, so this covers the way
        // from the pressed button to the value that the page acts on.
        const WarningAnswer answer =
            dialogs::showWarning(&parent, WarningMessage{MyApp::title(), QStringLiteral("x"), QString(), true});
        QCOMPARE(answer, clickOtherFolder ? WarningAnswer::ChooseOtherFolder : WarningAnswer::Ok);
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
        // Shift+Tab from the make button leads to the list above it, so the list is one stop in
        // the tab order and its rows are reached with the arrow keys.
        QTest::keyClick(h.ui().makeButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), h.ui().fileList());
        QTest::keyClick(h.ui().fileList(), Qt::Key_Down);
        QTest::keyClick(h.ui().fileList(), Qt::Key_Down);
        // Rows count from 0, so this is the last of the three files, reached with two presses from
        // the first.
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
        // Sent to whichever widget has the focus during the run. The make button is disabled by
        // then, so the key must work from wherever the focus has gone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!h.ui().stopButton()->isEnabled());
        QCOMPARE(h.ui().progressLabel()->text(), QStringLiteral("Stoppen na het huidige bestand…"));
        h.gate->open();
        QTRY_VERIFY(h.ui().finishSection()->isVisible());
        // The request came while the first file was held, so that file was finished and counted
        // and the other two were left, as with the button.
        QCOMPARE(h.page->finishMsg(), QStringLiteral("Gestopt na 1 van 3 bestanden"));

        // A cancelled dialog leaves the choose section, not the result.
        h.nextChoice = {};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        // The countdown must have stopped. If it went on, it could switch sections later, in the
        // middle of a new choice.
        QVERIFY(!h.ui().finishTimer()->isActive());
        // One dialog for the first choice and one for this shortcut; the cancelled dialog has
        // opened all the same.
        QCOMPARE(h.filters.size(), 2);
        verifyOnlyVisible(h, h.ui().chooseSection());
        QVERIFY(h.ui().lastRunLabel()->isVisible());
        // Tab goes on from Kies to the last run's folder and to its files not made.
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseButton());
        QTest::keyClick(h.ui().chooseButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().lastRunFolderButton());
        QTest::keyClick(h.ui().lastRunFolderButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h.ui().chooseUnmadeButton());
        // The second of the two files left over is picked through the dialog, so the list holds
        // just that one and not the whole offer.
        h.nextChoice = {paths[1]};
        QTest::keyClick(h.page.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.filters.size(), 3);
        verifyOnlyVisible(h, h.ui().chosenSection());
        QCOMPARE(h.page->spreadsheet(), QStringList{paths[1]});
    }

    void appShell() {
        MyApp app;
        app.show();
        QCOMPARE(app.windowTitle(), QStringLiteral("Plimo - briefing generator"));
        QCOMPARE(app.appBarTitle()->text(), QStringLiteral("Plimo - briefing generator"));
        QVERIFY(app.appBarTitle()->isVisible());
        QVERIFY(app.homePage() != nullptr);
        // Both positions are converted to the window's coordinates before they are compared, since
        // the two widgets need not have the same parent.
        QVERIFY(app.appBarTitle()->mapTo(&app, QPoint()).y() < app.homePage()->mapTo(&app, QPoint()).y());
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("nl.plimo.briefing-generator"));

        QApplication::setActiveWindow(&app);
        QVERIFY(QTest::qWaitForWindowActive(&app));
        // No run is going on, so closing takes effect immediately; during a run the window would
        // stay until the file in hand is done.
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
        // Qt wraps the style of a widget that a style sheet applies to in this class, so the class
        // name tells whether the page's colours reach it. The same test with the opposite outcome
        // is used for the boxes below.
        QVERIFY(ui(app.homePage()).chooseButton()->style()->inherits("QStyleSheetStyle"));

        // The page is the parent, and Qt passes a parent's style sheet on to its child windows
        // too. The box keeps the platform's look only as long as the sheets are set on the page's
        // own widgets and not on the page or something above it.
        QMessageBox box(QMessageBox::Warning, "t", "x", QMessageBox::Ok, app.homePage());
        box.show();
        QVERIFY(!box.style()->inherits("QStyleSheetStyle"));
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(!ok->style()->inherits("QStyleSheetStyle"));
        // The colour is compared with the application's as well, in case a palette was handed down
        // instead of a style sheet.
        QCOMPARE(ok->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
        QFileDialog dialog(app.homePage());
        QVERIFY(!dialog.style()->inherits("QStyleSheetStyle"));
    }

    void contrastOfTextOnColour() {
        // The two ends of the scale check the formula: white against black is (1 + 0.05) / (0 +
        // 0.05) = 21, and a colour against itself is 1. Only with these right do the ratios below
        // mean anything.
        QVERIFY(qAbs(theme::contrastRatio(Qt::black, Qt::white) - 21.0) < 0.01);
        QVERIFY(qAbs(theme::contrastRatio(Qt::white, Qt::white) - 1.0) < 0.01);
        for (const theme::ColourPair& pair : theme::textOnBackground()) {
            const double ratio = theme::contrastRatio(pair.text, pair.background);
            // 4.5 to 1 is the contrast that the WCAG guidelines ask for with text of normal size.
            // The message names where the pair is used, so a changed colour that fails can be
            // traced.
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(pair.where).arg(ratio, 0, 'f', 2)));
        }
    }

    // Qt's own texts follow the system language where a translation is installed, and stay
    // English without a word where none is.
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

    // The other folder's dialog refuses, at once, a folder the briefings cannot go into.
    void unwritableFolderRefused() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("pick"));
        testsupport::writeFile((folder + "/file.txt").toStdString(), "x");
        QVERIFY(dialogs::unwritableFolderText(folder).isEmpty());
        QCOMPARE(dialogs::unwritableFolderText(folder + "/file.txt"),
                 "In de map " + QDir::toNativeSeparators(folder + "/file.txt") + " kunt u niet schrijven. Kies een andere map.");
        QVERIFY(!dialogs::unwritableFolderText(folder + "/gone").isEmpty());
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
                 QStringLiteral("Niet toegevoegd: oud.xls is in het oude Excel-formaat. Bewaar het in uw "
                                "spreadsheetprogramma als .xlsx."));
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

    // What the check finds in each chosen file shows at its row before anything is made, and
    // the count line says how many are ready.
    void preCheckMarks() {
        const QString folder = QString::fromStdString(testsupport::makeTempFolder("check"));
        const auto write = [&folder](const QString& name, const std::string& bytes) {
            testsupport::writeFile((folder + '/' + name).toStdString(), bytes);
            return folder + '/' + name;
        };
        std::string goodRows;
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

        QFileOpenEvent first(folder + "/b.ods");
        QFileOpenEvent second(folder + "/a.csv");
        QApplication::sendEvent(qApp, &first);
        QApplication::sendEvent(qApp, &second);
        QTRY_COMPARE(page->spreadsheet(), (QStringList{folder + "/b.ods", folder + "/a.csv"}));

        // A second start hands its paths over; a name left by a crashed window is taken over.
        const QString name = QString::fromStdString(testsupport::makeTempFolder("socket")) + "/window.socket";
        testsupport::writeFile(name.toStdString(), "");  // left behind
        QVERIFY(!FileHandOver::handOver(name, {folder + "/a.csv"}));
        FileHandOver server(name);
        QVERIFY(server.isListening());
        QSignalSpy received(&server, &FileHandOver::filesReceived);
        QVERIFY(FileHandOver::handOver(name, {folder + "/a.csv", folder + "/b.ods"}));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), (QStringList{folder + "/a.csv", folder + "/b.ods"}));
    }

    // Qt's own texts follow the system language where a translation is installed, and stay
    // English without a word where none is.
    void qtTranslations() {
        const QString source = QStringLiteral("Show Details...");
        // Shows that no translation is active to begin with; otherwise the comparison at the end
        // would prove nothing about the one loaded here.
        QCOMPARE(QCoreApplication::translate("QMessageBox", qPrintable(source)), source);
        // No Qt translation is expected for Zulu. The null pointer is the whole report, so callers
        // must test for it.
        QCOMPARE(MyApp::loadQtTranslations(*qApp, QLocale(QLocale::Zulu, QLocale::SouthAfrica)), nullptr);
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_nl.qm"))
            QSKIP("qt6-translations-l10n is not installed");
        QTranslator* dutch = MyApp::loadQtTranslations(*qApp, QLocale(QLocale::Dutch, QLocale::Netherlands));
        QVERIFY(dutch != nullptr);
        // Looked up while the translator is installed and kept as a copy, so that the translator
        // can go before the result is judged.
        const QString translated = QCoreApplication::translate("QMessageBox", qPrintable(source));
        // Removed and deleted ahead of the check, because a failed check returns at once. A Dutch
        // translator left behind would change Qt's texts for whatever runs afterwards.
        QCoreApplication::removeTranslator(dutch);
        delete dutch;
        QVERIFY2(translated != source && !translated.isEmpty(), qPrintable(translated));
    }
};

// Supplies the main function with the QApplication that the tests reach as qApp. The moc file is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
