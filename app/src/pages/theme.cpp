/*
 * Fills style sheet templates with the theme's colours and sets them on single widgets; the page
 * gets a palette instead. Beside that it lists the colour pairs in use and computes their
 * contrast, so that readability can be checked in numbers. The list is written by hand: a colour
 * changed in a template or style function must be changed there too.
 */
#include "pages/theme.hpp"

#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace theme {
namespace {

QString hex(const QColor& colour) { return colour.name(QColor::HexRgb).toUpper(); }

// Undoes the sRGB gamma for one channel in the range 0 to 1. Small values lie on a straight line,
// the rest on a power curve; 0 stays 0 and 1 stays 1.
double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Each widget gets its own sheet: a sheet set on a widget reaches only that widget and its
// children, never a dialog opened elsewhere.
constexpr const char* kRaised =
    "QPushButton { background: %1; color: white; border: 2px solid %1; border-bottom-color: %2;"
    "  border-radius: 4px; padding: 8px 20px; font-weight: 500; }"
    "QPushButton:hover { background: %2; border-color: %2; border-bottom-color: %3; }"
    "QPushButton:pressed { background: %3; border-color: %3; }"
    "QPushButton:focus { border-color: %3; }"
    "QPushButton:disabled { background: %4; border-color: %4; color: %5; }";

// The markers are filled by position in styleFlat: %1 text and focus border, %2 hover background,
// %3 hover text, %4 disabled text. The transparent border holds the room that the focus border
// takes, so focus does not shift the text.
constexpr const char* kFlat =
    "QPushButton { background: transparent; color: %1; border: 1px solid transparent; border-radius: 4px;"
    "  padding: 4px 10px; text-decoration: underline; }"
    "QPushButton:hover { background: %2; color: %3; }"
    "QPushButton:focus { border-color: %1; }"
    "QPushButton:disabled { color: %4; text-decoration: none; }";

}  // namespace

QList<ColourPair> textOnBackground() {
    return {
        {"raised button", Qt::white, shade700},
        {"raised button, hovered", Qt::white, shade800},
        {"raised button, pressed", Qt::white, shade900},
        {"raised button, disabled", disabledText, disabledBackground},
        {"app bar title", Qt::white, shade700},
        {"flat button", shade800, pageBackground},
        {"flat button, hovered", shade900, shade50},
        {"flat button, disabled", disabledText, pageBackground},
        {"page text", pageText, pageBackground},
        {"hint text", mutedText, pageBackground},
        {"failed file", errorText, Qt::white},
        {"failed file, on the page", errorText, pageBackground},
    };
}

// The order of the arguments does not matter. White and black give 1.05 / 0.05 = 21, equal colours
// give 1, and disabledText on disabledBackground gives about 0.905 / 0.170, or 5.3.
double contrastRatio(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The argument order must match the markers in kRaised: normal, hover, pressed, then the disabled
// background and text.
void styleRaised(QPushButton* button) {
    button->setStyleSheet(QString::fromLatin1(kRaised).arg(hex(shade700), hex(shade800), hex(shade900),
                                                           hex(disabledBackground), hex(disabledText)));
}

void styleFlat(QPushButton* button) {
    button->setFlat(true);
    button->setStyleSheet(QString::fromLatin1(kFlat).arg(hex(shade800), hex(shade50), hex(shade900), hex(disabledText)));
}

// The bar needs its object name before this call, for the name is written into the selector. That
// selector keeps the border and background off the bar's children.
void styleAppBar(QWidget* bar, QWidget* title) {
    bar->setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                           .arg(bar->objectName(), hex(shade700), hex(shade900)));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 500;"));
}

void stylePage(QWidget* page) {
    // A palette rather than a sheet: a sheet would reach the dialogs the page is parent of, a
    // palette does not pass on to other windows.
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, pageText);
    page->setPalette(palette);
    // A child widget does not paint its Window colour by itself; without this the parent would
    // show through.
    page->setAutoFillBackground(true);
}

// Both looks have a border of 2px, so the contents do not jump when a drag enters or leaves. The
// frame's object name must be set beforehand here too.
void styleDropTarget(QWidget* frame, bool active) {
    frame->setStyleSheet(active ? QStringLiteral("#%1 { border: 2px dashed %2; border-radius: 8px; background: %3; }")
                                      .arg(frame->objectName(), hex(shade700), hex(shade50))
                                : QStringLiteral("#%1 { border: 2px solid transparent; }").arg(frame->objectName()));
}

void styleMuted(QWidget* label) { label->setStyleSheet(QStringLiteral("color: %1;").arg(hex(mutedText))); }

}  // namespace theme
