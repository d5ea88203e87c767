/*
 * Shows the chosen files with their count, the output folder and the make button, and during a run
 * the progress and a stop button. The owner passes in files, statuses, marks and the state of the
 * run; presses and requests from the list go back to it as signals, so nothing is removed or made
 * here. Changes to the files, marks or working state lead to _offerRemoveMarked, which decides on
 * the button for removing marked files and then lets _placeCountRow lay out the line. The two row
 * builders must run before the tab order and connections that use their buttons.
 */
#include "pages/chosen_section.hpp"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/chosen_file_list.hpp"
#include "pages/elided_label.hpp"
#include "pages/run_texts.hpp"
#include "pages/theme.hpp"

namespace {

constexpr int kChosenHeight = 200;

}  // namespace

// The list takes the free height; then the make button, the progress of a run, and the way back.
ChosenSection::ChosenSection(QWidget* parent) : SectionBox(QStringLiteral("chosenSection"), kChosenHeight, parent) {
    // Lets the section grow with the window; the list, the one widget with a stretch factor below,
    // gets the extra height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* title = makeLabel(tr("gekozen briefingen:"), this);
    title->setObjectName(QStringLiteral("chosenTitle"));
    _list = new ChosenFileList(this);
    QWidget* countRow = _makeCountRow();
    _dropNote = makeWrappingLabel(this);
    _dropNote->setObjectName(QStringLiteral("dropNote"));
    _outFolder = new ElidedLabel(Qt::ElideMiddle, this);
    _outFolder->setObjectName(QStringLiteral("outFolder"));
    _outFolder->setAlignment(Qt::AlignCenter);
    _make = makePushButton(tr("&maak de upload files"), tr("maak de upload files"), this);
    _make->setObjectName(QStringLiteral("makeButton"));
    theme::styleRaised(_make);
    _progressRow = _makeProgressRow();
    _back = makePushButton(tr("Andere bestanden kiezen"), tr("Andere bestanden kiezen"), this);
    _back->setObjectName(QStringLiteral("backButton"));
    theme::styleFlat(_back);

    column()->addWidget(title, 0, Qt::AlignHCenter);
    column()->addWidget(_list, 1);
    column()->addWidget(countRow);
    column()->addWidget(_dropNote);
    column()->addWidget(_outFolder);
    column()->addWidget(_make, 0, Qt::AlignHCenter);
    column()->addWidget(_progressRow);
    column()->addWidget(_back, 0, Qt::AlignHCenter);

    // Follows the order on screen. Tab passes over hidden or disabled buttons, so the same chain
    // serves both with and without a run.
    setTabOrder(_list, _removeMarked);
    setTabOrder(_removeMarked, _make);
    setTabOrder(_make, _stop);
    setTabOrder(_stop, _back);
    connect(_make, &QPushButton::clicked, this, &ChosenSection::makeClicked);
    connect(_stop, &QPushButton::clicked, this, &ChosenSection::stopClicked);
    connect(_back, &QPushButton::clicked, this, &ChosenSection::backClicked);
    connect(_list, &ChosenFileList::removeRequested, this, &ChosenSection::removeRequested);
    connect(_list, &ChosenFileList::previewRequested, this, &ChosenSection::previewRequested);
    // The marked files are asked for at the press, not when the button was shown, so the owner
    // gets the list as it is now.
    connect(_removeMarked, &QPushButton::clicked, this, [this] { emit removeMarkedRequested(_list->markedFiles()); });
    // Enter on the list presses the button under it.
    connect(_list, &ChosenFileList::makeRequested, this, [this] {
        // The list sends makeRequested on Enter during a run as well; the disabled button is what
        // keeps that from asking for a second run.
        if (_make->isEnabled()) emit makeClicked();
    });
    _dropNote->hide();
}

// The line of the file in hand over the bar, and Stoppen beside the bar.
QWidget* ChosenSection::_makeProgressRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("progressRow"));
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    _progressText = makeWrappingLabel(row);
    _progressText->setObjectName(QStringLiteral("progress"));
    _progressBar = new QProgressBar(row);
    _progressBar->setObjectName(QStringLiteral("progressBar"));
    // The label above the bar tells the progress in words, so the bar shows no percentage.
    _progressBar->setTextVisible(false);
    _progressBar->setAccessibleName(tr("voortgang"));
    _stop = makePushButton(tr("Stoppen"), tr("Stoppen na het huidige bestand"), row);
    _stop->setObjectName(QStringLiteral("stopButton"));
    theme::styleFlat(_stop);
    auto* barLine = new QHBoxLayout;
    barLine->addWidget(_progressBar, 1);
    barLine->addWidget(_stop);
    rowColumn->addWidget(_progressText);
    rowColumn->addLayout(barLine);
    return row;
}

// The count, and beside it the offer to take the marked files out; under it where the section
// is too narrow for both on one line.
QWidget* ChosenSection::_makeCountRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("countRow"));
    // A plain QBoxLayout, because _placeCountRow turns its direction, which may then be either
    // way.
    _countLine = new QBoxLayout(QBoxLayout::LeftToRight, row);
    _countLine->setContentsMargins(0, 0, 0, 0);
    _count = makeLabel(QString(), row);
    _count->setObjectName(QStringLiteral("fileCount"));
    theme::styleMuted(_count);
    // Has no text yet; _offerRemoveMarked fills it in before it shows the button.
    _removeMarked = makePushButton(QString(), QString(), row);
    _removeMarked->setObjectName(QStringLiteral("removeMarkedButton"));
    theme::styleFlat(_removeMarked);
    _removeMarked->hide();
    // The stretches at both ends centre the widgets in the direction of the layout, side by side
    // or stacked.
    _countLine->addStretch(1);
    _countLine->addWidget(_count, 0, Qt::AlignCenter);
    _countLine->addWidget(_removeMarked, 0, Qt::AlignCenter);
    _countLine->addStretch(1);
    return row;
}

// Offered only between runs and when some but not all files are marked: 1 of 3 gives the button, 0
// of 3 or 3 of 3 does not. Must be called after anything that can change the marks, the number of
// files or _working.
void ChosenSection::_offerRemoveMarked() {
    const qsizetype marked = _list->markedFiles().size();
    const bool offer = !_working && marked > 0 && marked < _list->count();
    // The text is set before the row is placed, since the button's width depends on it.
    if (offer) {
        const QString text = run_texts::removeMarkedText(marked);
        _removeMarked->setText(text);
        _removeMarked->setAccessibleName(text);
    }
    _removeMarked->setVisible(offer);
    _placeCountRow();
}

void ChosenSection::_placeCountRow() {
    // Measured from the size hints, so it does not depend on how the row is laid out now. With
    // hints of 200 and 190 and a spacing of 6, both need 396; a section 400 wide leaves 376, so
    // they are stacked.
    const int both = _count->sizeHint().width() + _countLine->spacing() + _removeMarked->sizeHint().width();
    // isVisibleTo asks whether the button would show if the section did, so the answer also holds
    // while the section itself is hidden.
    const bool stacked = _removeMarked->isVisibleTo(this) && both > width() - 24;
    _countLine->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void ChosenSection::resizeEvent(QResizeEvent* event) {
    SectionBox::resizeEvent(event);
    _placeCountRow();
}

void ChosenSection::setFiles(const QStringList& paths) {
    // The list goes first: the offer below counts its rows and marks.
    _list->setFiles(paths);
    // A text from setCountText wins over the plain count and stays across new files, so the owner
    // has to renew it when the numbers change.
    if (_countText.isEmpty()) _count->setText(run_texts::countOfFiles(paths.size()));
    else _count->setText(_countText);
    _count->setAccessibleName(_count->text());
    _offerRemoveMarked();
}

// A status can set or lift a mark, so the offer is worked out again.
void ChosenSection::setFileStatus(const QString& path, const FileStatus& status) {
    _list->setStatus(path, status);
    _offerRemoveMarked();
}

// An empty text gives the line back to the plain count, but the label keeps its words until the
// next setFiles. The row is placed again because the new text may be wider or narrower.
void ChosenSection::setCountText(const QString& text) {
    _countText = text;
    if (!text.isEmpty()) _count->setText(text);
    _count->setAccessibleName(_count->text());
    _placeCountRow();
}

// Takes the folder with "/" separators and shows it in the platform's own form; an empty folder
// hides the line.
void ChosenSection::setOutFolder(const QString& folder) {
    _outFolder->setFullText(folder.isEmpty() ? QString()
                                             : tr("De briefingen komen in: %1").arg(QDir::toNativeSeparators(folder)));
    _outFolder->setVisible(!folder.isEmpty());
}

void ChosenSection::setDropNote(const QString& note) {
    _dropNote->setText(note);
    _dropNote->setVisible(!note.isEmpty());
}

// Sets everything that depends on the run in one go. With working true, the make and back buttons
// and the count give way to the progress row, and files cannot be taken out of the list.
void ChosenSection::setState(bool shown, bool working, bool stopping) {
    setVisible(shown);
    // Must be set before _offerRemoveMarked, which reads it to withdraw the offer during a run.
    _working = working;
    _offerRemoveMarked();
    _list->setRemovable(!working);
    _progressRow->setVisible(working);
    // While a run works neither can be pressed; their room goes to the progress and Stoppen, so
    // that those fit a small screen at a large scale without scrolling.
    _make->setEnabled(shown && !working);
    _make->setVisible(!working);
    _back->setEnabled(shown && !working);
    _back->setVisible(!working);
    // The check pauses while a run works; the progress line says what goes on.
    _count->setVisible(!working);
    // Once a stop has been asked for, the button stays in sight but cannot be pressed again.
    _stop->setEnabled(working && !stopping);
}

void ChosenSection::showProgress(int value, int maximum, const QString& text) {
    // The range goes before the value, because QProgressBar ignores a value outside its range:
    // going from a maximum of 2 to 3 of 5, the 3 would be lost. A maximum of 0 makes the bar show
    // that it is busy, without a measure.
    _progressBar->setRange(0, maximum);
    _progressBar->setValue(value);
    _progressText->setText(text);
}

void ChosenSection::markFailed(const QString& path, const QString& reason) {
    _list->markFailed(path, reason);
    _offerRemoveMarked();
}

// Lifts only the mark of a failed run. A file the check found wrong stays marked, so the offer may
// remain.
void ChosenSection::clearMark() {
    _list->clearMark();
    _offerRemoveMarked();
}

// On getting the focus the list selects its current row, or the first if there is none, so Delete
// works at once.
void ChosenSection::focusList() { _list->setFocus(Qt::OtherFocusReason); }

void ChosenSection::focusMarked() { _list->focusMarked(); }

// Goes to the make button, or during a run to the stop button. While a run is stopping both are
// disabled: the focus stays where it was and false tells the caller so. Call it after setState,
// which decides what is enabled.
bool ChosenSection::takeFocus() {
    QPushButton* next = _make->isEnabled() ? _make : _stop->isEnabled() ? _stop : nullptr;
    if (next != nullptr) next->setFocus(Qt::OtherFocusReason);
    return next != nullptr;
}
