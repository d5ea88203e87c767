/*
 * Reads the first lines of one file on a second thread and shows them in a table, with a note
 * telling how far the read is, what was read or why it failed. The constructor builds the widgets,
 * connects the worker, starts the thread and queues a single read. Progress, result and failure
 * return as queued signals, so widgets are touched on the dialog's thread alone. The two threads
 * share just the atomic cancel flag, which the destructor sets to make a running read give up.
 */
#include "pages/preview_dialog.hpp"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/dialogs.hpp"
#include "pages/run_texts.hpp"

namespace {

// Thrown from the reader's progress report to leave a file whose preview was closed.
struct PreviewClosed {};

// Dutch grouping whatever the system's locale: 12500 becomes "12.500".
QString number(qint64 value) { return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value); }

}  // namespace

// Runs on the worker thread and emits either done or failed, or neither when the dialog cancelled
// it.
void PreviewWorker::read(const QString& path, std::shared_ptr<std::atomic<bool>> cancelled) {
    // Starts below zero so that 0 % is reported too.
    int percent = -1;
    const auto report = [&](std::uint64_t done, std::uint64_t total) {
        // The handler calls back while it reads, so throwing from here is what breaks off a read
        // half way.
        if (cancelled->load()) throw PreviewClosed{};
        if (total == 0) return;
        // Capped at total, so never above 100: 512 of 2048 gives 25. Reports within the same
        // percent are dropped, to keep the dialog's event queue short.
        const int now = static_cast<int>(std::min(done, total) * 100 / total);
        if (now == percent) return;
        percent = now;
        emit progress(now);
    };
    try {
        // The dialog may have closed before this queued call got its turn; then the file is not
        // opened at all.
        if (cancelled->load()) return;
        emit done(briefing::SpreadsheetHandler::preview(path.toStdString(), PreviewDialog::kRows, report));
    } catch (const PreviewClosed&) {
    } catch (...) {
        // Nothing may escape into Qt's event loop; the failure is what the dialog shows.
        emit failed(failureOfCurrentException(path));
    }
}

PreviewDialog::PreviewDialog(QWidget* parent, const QString& path, const QString& folder)
    : QDialog(parent), _path(path), _folder(folder) {
    setObjectName(QStringLiteral("preview"));
    // Queued signals copy their arguments between threads, which needs these types registered
    // before the first emit.
    qRegisterMetaType<briefing::BriefingPreview>();
    qRegisterMetaType<RunFailure>();
    const QString name = QFileInfo(path).fileName();
    setWindowTitle(tr("Voorbeeld van de briefing van %1").arg(name));

    _note = new QLabel(tr("wordt gelezen…"), this);
    _note->setObjectName(QStringLiteral("previewNote"));
    _note->setWordWrap(true);
    // File names and sheet texts end up in the note; as plain text, a "<" or "&" in them is not
    // taken for markup.
    _note->setTextFormat(Qt::PlainText);
    _note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _table = new QTableWidget(this);
    _table->setObjectName(QStringLiteral("previewTable"));
    _table->setAccessibleName(tr("voorbeeld van de briefing"));
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectItems);
    _table->setWordWrap(false);
    _table->setTextElideMode(Qt::ElideRight);
    _table->horizontalHeader()->setDefaultSectionSize(120);
    _table->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(_note);
    column->addWidget(_table, 1);
    column->addWidget(buttons);
    dialogs::fitToScreen(this, QSize(760, 420));

    _thread = new QThread(this);
    _thread->setObjectName(QStringLiteral("briefing preview"));
    // No parent: an object with a parent cannot be moved to another thread. The destructor deletes
    // it instead.
    _worker = new PreviewWorker;
    _worker->moveToThread(_thread);
    // Having this as context makes the lambda run on the dialog's thread; without it, it would set
    // the label from the worker's.
    connect(_worker, &PreviewWorker::progress, this, [this](int percent) {
        _note->setText(tr("wordt gelezen… %1 %").arg(percent));
    });
    connect(_worker, &PreviewWorker::done, this, &PreviewDialog::_show);
    connect(_worker, &PreviewWorker::failed, this, &PreviewDialog::_fail);
    _thread->start();
    // Queued, so the read runs in the thread's own event loop and not here. The lambda holds its
    // own copies of the path and the flag's pointer.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, path, cancel = _cancel] { worker->read(path, cancel); }, Qt::QueuedConnection);
}

PreviewDialog::~PreviewDialog() {
    // The flag comes first: quit only takes effect once the read has returned, and wait blocks
    // until then. After that no thread uses the worker, so it can be deleted from here.
    _cancel->store(true);
    _thread->quit();
    _thread->wait();
    delete _worker;
}

void PreviewDialog::_show(const briefing::BriefingPreview& preview) {
    // The first row sets the width, and the loop below indexes each row up to it, so no row may be
    // shorter.
    const std::size_t width = preview.rows.empty() ? 0 : preview.rows.front().size();
    _table->setColumnCount(static_cast<int>(width));
    _table->setRowCount(static_cast<int>(preview.rows.size()));
    QStringList columns;
    for (std::size_t c = 0; c < width; ++c)
        columns << QString::fromStdString(briefing::SpreadsheetHandler::cellAddress(0, c)).chopped(1);
    _table->setHorizontalHeaderLabels(columns);
    for (int r = 0; r < _table->rowCount(); ++r) {
        const std::vector<std::string>& cells = preview.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < _table->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(c)]));
            // Long texts are cut off in the cell; the tooltip gives them whole.
            item->setToolTip(item->text());
            if (r == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            _table->setItem(r, c, item);
        }
    }
    _table->setVisible(_table->rowCount() > 0);

    const QString briefingName =
        QString::fromStdString(briefing::SpreadsheetHandler::briefingNameOf(_path.toStdString()));
    QStringList lines;
    // With 50 rows of 50 the note says all are shown; with 50 of 1200, the first 50 of "1.200".
    // The texts go into one arg call, so a "%1" in a file name is left as it is.
    if (preview.totalRows == 0)
        lines << tr("Het eerste blad is leeg.");
    else if (preview.totalRows <= preview.rows.size())
        lines << tr("Zo komen alle %1 regels in %2, de kopregel eerst.").arg(number(static_cast<qint64>(preview.totalRows)), briefingName);
    else
        lines << tr("Zo komen de eerste %1 van de %2 regels in %3, de kopregel eerst.")
                     .arg(number(static_cast<qint64>(preview.rows.size())), number(static_cast<qint64>(preview.totalRows)),
                          briefingName);
    // A wrong column count does not hide the table; it adds a sentence.
    if (preview.columnRule.columns != briefing::kBriefingColumnCount)
        lines << tr("Er zijn %1 kolommen nodig, dit blad heeft er %2: %3. Bij dit bestand stopt het maken met "
                    "\"Check of het aantal kollommen kloppen!\".")
                     .arg(briefing::kBriefingColumnCount)
                     .arg(preview.columnRule.columns)
                     .arg(run_texts::columnRuleDetail(preview.columnRule));
    lines << tr("Er is nog niets geschreven.");
    _note->setText(lines.join(QLatin1Char(' ')));
    // Set before the signal, so that a listener already finds isRead true.
    _read = true;
    emit readEnded();
}

// The table stays hidden, and the read counts as ended here too.
void PreviewDialog::_fail(const RunFailure& failure) {
    _note->setText(leadSentence(failure, _folder, QDir::homePath()));
    _read = true;
    emit readEnded();
}
