#pragma once
// The warning the page shows when a run fails: the lead sentence (selectable, scrolling when the
// screen is small), the technical text behind a details button, OK, and where it applies a
// button to pick another folder. It never grows past the screen's free area, also with its
// details open, and Enter presses OK whichever button has the focus.
#include <QDialog>

#include "pages/dialogs.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class WarningDialog : public QDialog {
    Q_OBJECT
public:
    WarningDialog(QWidget* parent, const WarningMessage& message);

    WarningAnswer answer() const { return _answer; }
    QLabel* textLabel() const { return _text; }
    QPlainTextEdit* detailsView() const { return _details; }
    QPushButton* okButton() const { return _ok; }
    // Null when not offered, or without details.
    QPushButton* otherFolderButton() const { return _otherFolder; }
    QPushButton* detailsButton() const { return _detailsButton; }
    QPushButton* removeMarkedButton() const { return _removeMarked; }

private:
    void _toggleDetails();
    void _fit();

    QLabel* _text;
    QPlainTextEdit* _details;
    QPushButton* _ok;
    QPushButton* _otherFolder = nullptr;
    QPushButton* _detailsButton = nullptr;
    QPushButton* _removeMarked = nullptr;
    WarningAnswer _answer = WarningAnswer::Ok;
};
