#pragma once
// A look at a chosen file's briefing before anything is made: its first lines, cell by cell as
// they will be written (the header row first, dates and times as text, "[LF]" for line breaks),
// in a read-only table. The file is read on a thread of the dialog's own, as the check reads;
// nothing is written.
#include <QDialog>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>

#include "handlers/spreadsheet_handler.hpp"
#include "pages/briefing_worker.hpp"
#include "pages/run_failure.hpp"

class QLabel;
class QTableWidget;
class QThread;

Q_DECLARE_METATYPE(briefing::BriefingPreview)

// Lives on the dialog's thread; reads the file once.
class PreviewWorker : public QObject {
    Q_OBJECT
public:
    void read(const QString& path, std::shared_ptr<std::atomic<bool>> cancelled);

signals:
    void progress(int percent);
    void done(const briefing::BriefingPreview& preview);
    void failed(const RunFailure& failure);
};

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // The lines shown at most.
    static constexpr std::size_t kRows = 50;

    // folder: where the briefing would go, for the sentence of a failure.
    PreviewDialog(QWidget* parent, const QString& path, const QString& folder);
    // Gives up the read and waits for the thread.
    ~PreviewDialog() override;

    const QString& path() const { return _path; }
    QTableWidget* table() const { return _table; }
    QLabel* note() const { return _note; }
    // True once the read has ended, with the lines or a failure.
    bool isRead() const { return _read; }

signals:
    void readEnded();

private:
    void _show(const briefing::BriefingPreview& preview);
    void _fail(const RunFailure& failure);

    QString _path;
    QString _folder;
    QLabel* _note;
    QTableWidget* _table;
    bool _read = false;
    std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
    QThread* _thread;
    PreviewWorker* _worker;
};
