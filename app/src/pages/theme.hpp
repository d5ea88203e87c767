#pragma once
// The pink theme, applied widget by widget to the window's own widgets. Nothing here reaches the
// application palette or an application style sheet, so the file dialog and the message boxes
// keep the platform's look.
#include <QColor>
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

namespace theme {

// The pink colour swatch, lightest (50) to darkest (900); 500 is the theme's primary colour.
inline const QColor shade50{0xFC, 0xE4, 0xEC};
inline const QColor primary{0xE9, 0x1E, 0x63};  // 500
inline const QColor shade700{0xC2, 0x18, 0x5B};
inline const QColor shade800{0xAD, 0x14, 0x57};
inline const QColor shade900{0x88, 0x0E, 0x4F};
// Disabled buttons: grey, still readable.
inline const QColor disabledBackground{0xEE, 0xEE, 0xEE};
inline const QColor disabledText{0x61, 0x61, 0x61};
// The page behind the sections and the text on it.
inline const QColor pageBackground{0xFA, 0xFA, 0xFA};
inline const QColor pageText{0x21, 0x21, 0x21};
inline const QColor mutedText{0x61, 0x61, 0x61};
// A file that failed, in the chosen list.
inline const QColor errorText{0xB7, 0x1C, 0x1C};

// A text colour on a background colour, as the style sheets below use them.
struct ColourPair {
    const char* where;
    QColor text;
    QColor background;
};
// Every pair of text and coloured background the theme paints.
QList<ColourPair> textOnBackground();

// WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// White text on pink: the raised buttons ("Kies", "maak de upload files").
void styleRaised(QPushButton* button);
// Pink text without a frame: the quieter second actions ("Andere bestanden kiezen", "Map openen").
void styleFlat(QPushButton* button);
// The app bar and its title.
void styleAppBar(QWidget* bar, QWidget* title);
// The page's frame while spreadsheets are dragged over it, or its plain look again.
void styleDropTarget(QWidget* frame, bool active);
// The page's background and the muted hint texts on it.
void stylePage(QWidget* page);
void styleMuted(QWidget* label);

}  // namespace theme
