#pragma once
// A one-line label that shortens its text to the width it gets, with the full text in its tooltip.
// It never asks for more width than a few characters, so a long path cannot widen the window.
#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return _fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();

    Qt::TextElideMode _mode;
    QString _fullText;
};
