/*
 * Keeps the full text apart from the shown one and shortens it again after each new text or
 * resize. The size hints measure the full text or a fixed sample, so a shortened text never
 * shrinks the width asked for.
 */
#include "pages/elided_label.hpp"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), _mode(mode) {
    setTextFormat(Qt::PlainText);
    // Its whole text when there is room, down to a few characters when there is not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    _fullText = text;
    setAccessibleName(text);
    _elide();
    // The preferred width follows the text, so the layout has to ask for it again.
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("M…M")), metrics.height()};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(_fullText) + 2, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::_elide() {
    const QString shown = fontMetrics().elidedText(_fullText, _mode, width());
    setText(shown);
    setToolTip(shown == _fullText ? QString() : _fullText);
}
