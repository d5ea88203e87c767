#include "pages/warning_dialog.hpp"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Wide enough for a lead sentence of two lines, as far as the screen allows.
constexpr int kPreferredWidth = 520;

}  // namespace

WarningDialog::WarningDialog(QWidget* parent, const WarningMessage& message) : QDialog(parent) {
    setObjectName(QStringLiteral("warning"));
    setWindowTitle(message.title);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    _text = new QLabel(message.text);
    _text->setTextFormat(Qt::PlainText);  // paths may hold "<"
    _text->setWordWrap(true);
    // Selectable, so that a path can be copied; not by the keyboard, which keeps Enter for OK.
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _text->setAccessibleName(message.text);
    auto* textScroll = new QScrollArea(this);
    textScroll->setFrameShape(QFrame::NoFrame);
    textScroll->setWidgetResizable(true);
    textScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textScroll->setFocusPolicy(Qt::NoFocus);
    textScroll->setWidget(_text);
    textScroll->setBackgroundRole(QPalette::Window);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(icon);
    textRow->addWidget(textScroll, 1);

    _details = new QPlainTextEdit(message.details, this);
    _details->setReadOnly(true);
    _details->setVisible(false);
    _details->setAccessibleName(tr("details"));

    auto* buttons = new QDialogButtonBox(this);
    _ok = buttons->addButton(QDialogButtonBox::Ok);
    if (message.offerOtherFolder) {
        _otherFolder = buttons->addButton(tr("Andere map kiezen…"), QDialogButtonBox::ActionRole);
        connect(_otherFolder, &QPushButton::clicked, this, [this] {
            _answer = WarningAnswer::ChooseOtherFolder;
            accept();
        });
    }
    if (!message.removeMarked.isEmpty()) {
        _removeMarked = buttons->addButton(message.removeMarked, QDialogButtonBox::ActionRole);
        connect(_removeMarked, &QPushButton::clicked, this, [this] {
            _answer = WarningAnswer::RemoveMarked;
            accept();
        });
    }
    if (!message.details.isEmpty()) {
        _detailsButton = buttons->addButton(tr("Details tonen"), QDialogButtonBox::ActionRole);
        connect(_detailsButton, &QPushButton::clicked, this, &WarningDialog::_toggleDetails);
    }
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
    // In a dialog every push button takes Enter once it has the focus; only OK may.
    for (QPushButton* button : buttons->findChildren<QPushButton*>()) button->setAutoDefault(button == _ok);
    _ok->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->addLayout(textRow, 1);
    column->addWidget(_details, 1);
    column->addWidget(buttons);
    _fit();
    _ok->setFocus();
}

void WarningDialog::_toggleDetails() {
    _details->setVisible(!_details->isVisible());
    _detailsButton->setText(_details->isVisible() ? tr("Details verbergen") : tr("Details tonen"));
    _fit();
}

// As tall as the text and details want, within the screen; what is left over scrolls.
void WarningDialog::_fit() {
    const QSize room = dialogs::roomOnScreen(parentWidget() != nullptr ? parentWidget() : this);
    setMaximumSize(room);
    const int width = qMin(kPreferredWidth, room.width());
    const int textHeight = _text->heightForWidth(width - 80) + 8;
    const int detailsHeight = _details->isVisible() ? 140 : 0;
    const int height = textHeight + detailsHeight + _ok->sizeHint().height() + 48;
    resize(QSize(width, height).boundedTo(room));
    dialogs::keepOnScreen(this);
}
