#pragma once
// The application's root: the window with its title, pink theme and app bar, showing the home
// page. It holds no state of its own.
#include <QColor>
#include <QMainWindow>
#include <QString>

class QApplication;
class QLabel;
class MyHomePage;

// The pink colour swatch of the theme, lightest (50) to darkest (900).
namespace pink {
inline const QColor shade50{0xFC, 0xE4, 0xEC};
inline const QColor shade100{0xF8, 0xBB, 0xD0};
inline const QColor shade200{0xF4, 0x8F, 0xB1};
inline const QColor shade300{0xF0, 0x62, 0x92};
inline const QColor shade400{0xEC, 0x40, 0x7A};
inline const QColor primary{0xE9, 0x1E, 0x63};  // 500
inline const QColor shade600{0xD8, 0x1B, 0x60};
inline const QColor shade700{0xC2, 0x18, 0x5B};
inline const QColor shade800{0xAD, 0x14, 0x57};
inline const QColor shade900{0x88, 0x0E, 0x4F};
}  // namespace pink

class MyApp : public QMainWindow {
    Q_OBJECT
public:
    // Reverse-DNS id: the .desktop file's name, the icon's name, the Wayland app id.
    static constexpr const char* kDesktopId = "nl.plimo.briefing-generator";

    // Names the application, sets the desktop id and the icon and installs the pink theme.
    // Call once, right after the QApplication is made.
    static void setUp(QApplication& app);
    static QString title();

    explicit MyApp(QWidget* parent = nullptr);

    MyHomePage* homePage() const { return _homePage; }
    QLabel* appBarTitle() const { return _appBarTitle; }

private:
    MyHomePage* _homePage;
    QLabel* _appBarTitle;
};
