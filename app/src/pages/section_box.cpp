/*
 * Gives each section a height floor that still yields to taller contents, and builds its labels
 * and buttons with shared settings. The constructor installs the column layout that column() later
 * hands out.
 */
#include "pages/section_box.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SectionBox::SectionBox(const QString& objectName, int minimumHeight, QWidget* parent)
    : QFrame(parent), _minimumHeight(minimumHeight) {
    setObjectName(objectName);
    auto* items = new QVBoxLayout(this);
    items->setContentsMargins(16, 8, 16, 8);
    items->setSpacing(8);
}

// The larger height wins: with a floor of 120, items needing 90 give 120 and items needing 150
// give 150.
QSize SectionBox::minimumSizeHint() const {
    const QSize items = QFrame::minimumSizeHint();
    return {items.width(), qMax(items.height(), _minimumHeight)};
}

QSize SectionBox::sizeHint() const {
    const QSize items = QFrame::sizeHint();
    return {items.width(), qMax(items.height(), _minimumHeight)};
}

// The cast holds only while the constructor's QVBoxLayout remains the layout.
QVBoxLayout* SectionBox::column() const { return static_cast<QVBoxLayout*>(layout()); }

QLabel* SectionBox::makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // Set once from this text; a later setText leaves the accessible name as it was.
    label->setAccessibleName(text);
    return label;
}

QLabel* SectionBox::makeWrappingLabel(QWidget* parent) {
    auto* label = makeLabel(QString(), parent);
    label->setWordWrap(true);
    // Ignored drops the width hint, so a long path cannot widen the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* SectionBox::makePushButton(const QString& text, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Outside a dialog a push button takes Enter only with auto-default; Space works anyway.
    button->setAutoDefault(true);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
