#pragma once
// The application's root: the window with its title, pink app bar and the home page. It holds no
// state of its own.
#include <QMainWindow>
#include <QString>
#include <QStringList>

class FileHandOver;
class QApplication;
class QCloseEvent;
class QLabel;
class QLocale;
class QScrollArea;
class QTranslator;
class MyHomePage;

class MyApp : public QMainWindow {
    Q_OBJECT
public:
    // Reverse-DNS id: the .desktop file's name, the icon's name, the Wayland app id.
    static constexpr const char* kDesktopId = "nl.plimo.briefing-generator";

    // Names the application, sets the desktop id and the icon, and loads Qt's own translations
    // for the system's language. Call once, right after the QApplication is made.
    static void setUp(QApplication& app);
    static QString title();
    // Installs Qt's translation of its own texts (file dialog, message boxes) for the locale and
    // returns it (owned by app); null, and nothing installed, when the machine has none for it.
    static QTranslator* loadQtTranslations(QApplication& app, const QLocale& locale);

    explicit MyApp(QWidget* parent = nullptr);

    MyHomePage* homePage() const { return _homePage; }

    // Spreadsheets from the file manager: the list takes them as a drop, and the window comes
    // to the front.
    void openFiles(const QStringList& files);
    // The files of later starts come to this window, until it closes.
    void takeFilesFrom(FileHandOver* handOver);
    QLabel* appBarTitle() const { return _appBarTitle; }
    QScrollArea* scrollArea() const { return _scrollArea; }

protected:
    // Closing first stops taking files from later starts, which then open their own window.
    // While briefing files are being written, closing stops the run after the file in hand and
    // closes the window once it has ended. Files handed over during a run are shown rather
    // than dropped: the window stays for them.
    void closeEvent(QCloseEvent* event) override;
    // macOS hands files opened in the Finder or dropped on the Dock icon to the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MyHomePage* _homePage;
    QLabel* _appBarTitle;
    QScrollArea* _scrollArea;
    FileHandOver* _handOver = nullptr;
    bool _closeWhenRunEnds = false;
    // Files of open events arrive one event each; they are taken together.
    QStringList _openedFiles;
};
