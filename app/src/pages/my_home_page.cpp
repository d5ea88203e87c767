#include "pages/my_home_page.hpp"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace {

constexpr int kChooseHeight = 80;
constexpr int kChosenHeight = 200;
constexpr int kFinishHeight = 200;
// The file list scrolls inside its fixed-height section rather than pushing the button out.
constexpr int kFileListMaxHeight = 110;
constexpr int kFileListMaxWidth = 900;

QStringList supportedExtensions() {
    QStringList extensions;
    for (const std::string& extension : spreadsheet::Spreadsheet::getSupportedFileExtensions())
        extensions << QString::fromStdString(extension);
    return extensions;
}

// A fixed-height box whose items stand centred with equal free space around them.
QFrame* makeSection(QWidget* parent, int height, const QString& name, std::initializer_list<QWidget*> items) {
    auto* section = new QFrame(parent);
    section->setObjectName(name);
    section->setFixedHeight(height);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    column->addStretch(1);
    for (QWidget* item : items) {
        column->addWidget(item, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    return section;
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // paths may hold "<"
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(text);
    return label;
}

QPushButton* makePushButton(const QString& text, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Outside a dialog a push button takes Enter only with auto-default; Space works anyway.
    button->setAutoDefault(true);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString fileReference(const QString& path) { return QStringLiteral("File: '") + path + QLatin1Char('\''); }

// The list's text form, "[File: '/a.csv', File: '/b.csv']", as one console line.
void printFileList(const QStringList& paths) {
    QStringList references;
    for (const QString& path : paths) references << fileReference(path);
    std::cout << (QLatin1Char('[') + references.join(QStringLiteral(", ")) + QLatin1Char(']')).toStdString()
              << std::endl;
}

// The wait cursor for as long as the synchronous run takes, also when it throws.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

MyHomePage::MyHomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePage"));
    setAcceptDrops(true);

    _chooser = [](QWidget* dialogParent, const QString& filter) {
        // The platform's dialog; no initial folder, default confirm text.
        return QFileDialog::getOpenFileNames(dialogParent, tr("Kies de briefingen"), QString(), filter);
    };
    _warner = [](QWidget* dialogParent, const QString& title, const QString& text) {
        QMessageBox::warning(dialogParent, title, text);
    };

    auto* chooseLabel = makeLabel(tr("Kies de briefingen"), this);
    _chooseButton = makePushButton(tr("&Kies"), tr("Kies"), this);
    _chooseSection = makeSection(this, kChooseHeight, QStringLiteral("chooseSection"), {chooseLabel, _chooseButton});

    auto* chosenLabel = makeLabel(tr("gekozen briefingen:"), this);
    _chosenFilesLabel = makeLabel(QString(), this);
    _chosenFilesLabel->setObjectName(QStringLiteral("chosenFiles"));
    _chosenFilesLabel->setAccessibleName(tr("gekozen briefingen"));
    _chosenFilesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* fileList = _chosenFilesArea = new QScrollArea(this);
    fileList->setObjectName(QStringLiteral("chosenFilesArea"));
    fileList->setFrameShape(QFrame::NoFrame);
    fileList->setWidgetResizable(true);
    fileList->setFocusPolicy(Qt::NoFocus);
    fileList->setWidget(_chosenFilesLabel);
    fileList->viewport()->setAutoFillBackground(false);
    _chosenFilesLabel->setAutoFillBackground(false);
    _makeButton = makePushButton(tr("&maak de upload files"), tr("maak de upload files"), this);
    _chosenSection = makeSection(this, kChosenHeight, QStringLiteral("chosenSection"),
                                 {chosenLabel, fileList, _makeButton});

    _finishLabel = makeLabel(QString(), this);
    _finishLabel->setObjectName(QStringLiteral("finishMessage"));
    _finishLabel->setAccessibleName(tr("resultaat"));
    _finishSection = makeSection(this, kFinishHeight, QStringLiteral("finishSection"), {_finishLabel});

    // Centred column; a hidden section takes no space in a box layout.
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(_chooseSection, 0, Qt::AlignHCenter);
    column->addWidget(_chosenSection, 0, Qt::AlignHCenter);
    column->addWidget(_finishSection, 0, Qt::AlignHCenter);
    column->addStretch(1);

    setTabOrder(_chooseButton, _makeButton);
    connect(_chooseButton, &QPushButton::clicked, this, &MyHomePage::_on_SelectSpreadsheet);
    connect(_makeButton, &QPushButton::clicked, this, &MyHomePage::_on_makeBriefingFiles);

    // Mnemonics are hidden on macOS, so choosing also has the platform's Open keys.
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        if (_showChoose) _on_SelectSpreadsheet();
    });

    _finishTimer = new QTimer(this);  // a child: it dies with the page and never fires into it
    _finishTimer->setSingleShot(true);
    _finishTimer->setInterval(kFinishIntervalMs);
    connect(_finishTimer, &QTimer::timeout, this, &MyHomePage::_onFinishTimeout);

    _rebuild();
}

QString MyHomePage::filterLabel() {
    return QStringLiteral("Spreadsheets (") + supportedExtensions().join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString MyHomePage::fileFilter() {
    QStringList globs;
    const QStringList extensions = supportedExtensions();
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension;
    for (const QString& extension : extensions) globs << QStringLiteral("*.") + extension.toUpper();
    // The dialog reads the last parenthesised group as the globs, so the label keeps its own.
    return filterLabel() + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool MyHomePage::isSupportedFile(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    return supportedExtensions().contains(name.mid(dot + 1).toLower());
}

void MyHomePage::setFinishInterval(int milliseconds) { _finishTimer->setInterval(milliseconds); }

void MyHomePage::_on_SelectSpreadsheet() {
    QPointer<MyHomePage> self(this);
    // A copy: the page, and with it _chooser, may be gone when the dialog returns.
    const Chooser chooser = _chooser;
    const QString filter = fileFilter();
    const QStringList paths = chooser(this, filter);
    if (paths.isEmpty()) return;  // cancelled

    printFileList(paths);

    if (!self) return;  // the window went away while the dialog was open
    _onFilesChosen(paths);
}

void MyHomePage::_onFilesChosen(const QStringList& paths) {
    _spreadsheet = paths;
    _showChoose = false;
    _showChosen = true;
    _rebuild();
}

void MyHomePage::_on_makeBriefingFiles() {
    if (!_showChosen || _spreadsheet.isEmpty()) return;

    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(_spreadsheet.size()));
    for (const QString& path : _spreadsheet) files.push_back(path.toStdString());

    // An exception must not cross the slot: catch it here, leave the state as it was, report it.
    std::string current;
    std::string message;
    try {
        WaitCursor waitCursor;
        briefing::SpreadsheetHandler handler(files.front());
        message = handler.makeBriefingFiles(files, [&current](const std::string& file) { current = file; });
    } catch (const core::Error& e) {
        _reportError(QString::fromStdString(current), QString::fromStdString(e.kind()), QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        _reportError(QString::fromStdString(current), QStringLiteral("Exception"), QString::fromUtf8(e.what()));
        return;
    }

    _finishMsg = QString::fromStdString(message);
    _showChosen = false;
    _showFinish = true;
    _rebuild();
    _finishTimer->start();
}

void MyHomePage::_onFinishTimeout() {
    _showFinish = false;
    _showChoose = true;
    _rebuild();
}

void MyHomePage::_reportError(const QString& file, const QString& kind, const QString& reason) {
    qCritical().noquote() << "Cannot make the briefing file of" << file << "-" << kind + ":" << reason;
    const QString text = tr("Van het bestand %1 kon geen briefing gemaakt worden:\n%2")
                             .arg(QDir::toNativeSeparators(file), reason);
    const Warner warner = _warner;
    warner(this, tr("Plimo - briefing generator"), text);
}

void MyHomePage::_rebuild() {
    QStringList lines;
    for (const QString& path : _spreadsheet) lines << fileReference(path);
    _chosenFilesLabel->setText(lines.join(QLatin1Char('\n')));
    _finishLabel->setText(_finishMsg);

    const QSize hint = _chosenFilesLabel->sizeHint();
    const bool scrolls = hint.height() > kFileListMaxHeight;
    const int scrollBar = scrolls ? _chosenFilesArea->verticalScrollBar()->sizeHint().width() : 0;
    _chosenFilesArea->setFixedHeight(std::min(hint.height(), kFileListMaxHeight));
    _chosenFilesArea->setMinimumWidth(std::min(hint.width() + scrollBar + 4, kFileListMaxWidth));

    _chooseSection->setVisible(_showChoose);
    _chosenSection->setVisible(_showChosen);
    _finishSection->setVisible(_showFinish);
    _chooseButton->setEnabled(_showChoose);
    _makeButton->setEnabled(_showChosen);

    // A hidden button would keep the focus; hand it to the one that shows.
    if (_showChoose) _chooseButton->setFocus(Qt::OtherFocusReason);
    else if (_showChosen) _makeButton->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

QStringList MyHomePage::_supportedFiles(const QMimeData* mimeData) {
    QStringList paths;
    if (mimeData == nullptr || !mimeData->hasUrls()) return paths;
    for (const QUrl& url : mimeData->urls()) {
        if (url.isLocalFile() && isSupportedFile(url.toLocalFile())) paths << url.toLocalFile();
    }
    return paths;
}

void MyHomePage::dragEnterEvent(QDragEnterEvent* event) {
    if (_showChoose && !_supportedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void MyHomePage::dragMoveEvent(QDragMoveEvent* event) {
    if (_showChoose && !_supportedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
    else event->ignore();
}

void MyHomePage::dropEvent(QDropEvent* event) {
    const QStringList paths = _supportedFiles(event->mimeData());
    if (!_showChoose || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Same road as the dialog's result; other files of the drop are left out.
    printFileList(paths);
    _onFilesChosen(paths);
}
