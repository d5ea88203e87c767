#pragma once
// A section of the page: a box of at least its fixed height whose items stand in one column,
// and the few kinds of item the sections are built from.
#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

class SectionBox : public QFrame {
    Q_OBJECT
public:
    SectionBox(const QString& objectName, int minimumHeight, QWidget* parent);

    // Never less than the items need, for a box squeezed below that would draw them over each
    // other; the window scrolls instead.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    QVBoxLayout* column() const;

    // Centred plain text (paths may hold "<"), read out as it reads.
    static QLabel* makeLabel(const QString& text, QWidget* parent);
    // A label that wraps at spaces and never asks for width of its own.
    static QLabel* makeWrappingLabel(QWidget* parent);
    // Enter presses it as Space does, also outside a dialog.
    static QPushButton* makePushButton(const QString& text, const QString& accessibleName, QWidget* parent);

private:
    int _minimumHeight;
};
