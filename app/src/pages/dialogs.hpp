#pragma once
// The dialogs the page opens, each sized to fit the screen's free area, and the warning box with
// its answer. The page reaches them through function objects that tests replace.
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// What a warning says: a lead sentence, the technical text behind a details button, and
// whether it offers to write into another folder.
struct WarningMessage {
    QString title;
    QString text;
    QString details;
    bool offerOtherFolder = false;
    // The text of a button that takes the marked files out of the list; empty offers none.
    QString removeMarked;
};

enum class WarningAnswer { Ok, ChooseOtherFolder, RemoveMarked };

namespace dialogs {

// Free room for a window on the screen of `near` (the primary one without it), leaving space for
// the frame and title bar that the window manager adds.
QSize roomOnScreen(const QWidget* near);
// Moves a shown window that reaches past its screen's free area back inside it.
void keepOnScreen(QWidget* window);
// Resizes a top-level window to at most the room on its screen; a dialog also may not grow past it.
void fitToScreen(QWidget* window, QSize wanted);

// Shows a WarningDialog and waits for the user's answer.
WarningAnswer showWarning(QWidget* parent, const WarningMessage& message);

// The platform's open-files dialog, starting in folder; the chosen paths in order, or none on cancel.
QStringList chooseFiles(QWidget* parent, const QString& filter, const QString& folder);
// Why the briefings cannot go into folder (it is none, or not writable); empty when they can.
QString unwritableFolderText(const QString& folder);
// The platform's folder dialog, starting in folder; the chosen folder, or empty on cancel. A
// folder that cannot be written is refused and the dialog shown again.
QString chooseFolder(QWidget* parent, const QString& folder);

// Opens the folder in the platform's file manager; false when there is none to open it.
bool openFolder(const QString& folder);

}  // namespace dialogs
