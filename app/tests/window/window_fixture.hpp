// What the window's tests share: the page's widgets by name, a page with recording seams (the
// dialog, the warning box, the folder opener) and a gate that holds a run between files.
#pragma once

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
#include <QTableWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <future>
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
#include "pages/check_texts.hpp"
#include "pages/chosen_file_list.hpp"
#include "pages/dialogs.hpp"
#include "pages/elided_label.hpp"
#include "pages/file_check.hpp"
#include "pages/last_folder.hpp"
#include "pages/my_home_page.hpp"
#include "pages/preview_dialog.hpp"
#include "pages/run_failure.hpp"
#include "pages/spreadsheet_drop.hpp"
#include "pages/spreadsheet_files.hpp"
#include "pages/theme.hpp"
#include "pages/warning_dialog.hpp"
#include "pkg_core/korr_paths.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"


inline const QString kCreated = QStringLiteral("Briefingen zijn aangemaakt");
inline const QString kColumns = QStringLiteral("Check of het aantal kollommen kloppen!");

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
    QString details;
    bool offerOtherFolder = false;
    QString removeMarked;
};

inline QString buttonText(const QPushButton* button) { return button->text().remove(QLatin1Char('&')); }

inline QString csvRow(const char* prefix, int count) { return QString::fromStdString(testsupport::csvRow(prefix, count)); }

inline QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// The page's widgets, found by their object names rather than through the page.
class PageView {
public:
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
    QPushButton* removeMarkedButton() const { return find<QPushButton>("removeMarkedButton"); }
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
    template <typename T>
    T* find(const char* name) const {
        T* found = _page->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) qFatal("The page has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }

    const QWidget* _page;
};

inline PageView ui(const QWidget* page) { return PageView(page); }

// Holds every file's turn of a run until the test lets it go, so that the test sees the page
// while the work is in the middle of a file.
class Gate {
public:
    void release(int files = 1) {
        std::lock_guard<std::mutex> lock(_mutex);
        _permits += files;
        _changed.notify_all();
    }
    void open() { release(1 << 20); }
    void pass() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _permits > 0; });
        --_permits;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _permits = 0;
};

// The real handler, with a hook after each file's turn is announced.
inline BriefingGenerator handlerWithPause(std::function<void()> pause) {
    return [pause](const std::vector<std::string>& files, const std::string& outFolder,
                   const briefing::RunObserver& observer) {
        briefing::RunObserver paused = observer;
        paused.onFile = [&observer, pause](std::size_t index, std::size_t count, const std::string& file) {
            observer.onFile(index, count, file);
            pause();
        };
        return briefing::SpreadsheetHandler(files.front(), outFolder).run(files, paused);
    };
}

// A page with a recording chooser, warner and folder opener, shown and active.
struct Harness {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::unique_ptr<MyHomePage> page = std::make_unique<MyHomePage>();
    QStringList nextChoice;
    QStringList filters;
    QStringList startFolders;  // where each open-files dialog started
    QList<Warning> warnings;
    WarningAnswer nextAnswer = WarningAnswer::Ok;
    QStringList openedFolders;
    bool fileManager = true;
    QString nextFolder;  // the folder dialog's answer
    QStringList folderDialogs;

    PageView ui() const { return PageView(page.get()); }

    Harness() {
        page->setChooser([this](QWidget*, const QString& filter, const QString& folder) {
            filters << filter;
            startFolders << folder;
            return nextChoice;
        });
        page->setWarner([this](QWidget*, const WarningMessage& message) {
            warnings << Warning{message.title, message.text, message.details, message.offerOtherFolder,
                                message.removeMarked};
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
        page->resize(640, 400);
        page->show();
        QApplication::setActiveWindow(page.get());
    }
    ~Harness() {
        gate->open();  // the page waits for its worker on the way out
        page.reset();
    }
    void choose(const QStringList& paths) {
        nextChoice = paths;
        QTest::mouseClick(ui().chooseButton(), Qt::LeftButton);
    }
    // Each file waits for the gate.
    void holdEachFile() {
        std::shared_ptr<Gate> held = gate;
        page->setGenerator(handlerWithPause([held] { held->pass(); }));
    }
    // Presses the make button and waits for the worker to report the end.
    bool make() {
        QTest::mouseClick(ui().makeButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !page->isWorking(); }, 10000);
    }
};

inline QString folderWith(const QString& name, const QString& content) {
    const QString folder = QString::fromStdString(testsupport::makeTempFolder("window"));
    testsupport::writeFile((folder + '/' + name).toStdString(), content.toStdString());
    return folder;
}

inline void verifyOnlyVisible(const Harness& h, const QFrame* section) {
    QCOMPARE(h.ui().chooseSection()->isVisible(), section == h.ui().chooseSection());
    QCOMPARE(h.ui().chosenSection()->isVisible(), section == h.ui().chosenSection());
    QCOMPARE(h.ui().finishSection()->isVisible(), section == h.ui().finishSection());
}

// What a second start does, on a thread of its own: the window answers from this thread's
// event loop, which runs while the start waits.
inline bool handOverFromAnotherStart(const QString& name, const QStringList& files) {
    std::future<bool> taken = std::async(std::launch::async, [name, files] { return FileHandOver::handOver(name, files); });
    if (!QTest::qWaitFor([&taken] { return taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000))
        qFatal("The hand-over did not end");
    return taken.get();
}

// Once per test program: a HOME with the standard folders, the application's set-up and a
// settings file of the tests' own.
inline void setUpWindowTests() {
    // The library needs HOME with Documents and Downloads before the first spreadsheet.
    testsupport::tempHome();
    MyApp::setUp(*qApp);
    // The remembered folder goes to a settings file of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(testsupport::makeTempFolder("settings")));
}
