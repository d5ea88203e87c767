#pragma once
// The single screen: choose spreadsheet files, make their briefing files, read the result.
// Exactly one of three sections shows at a time; the state fields decide which, and the screen
// is rebuilt from them after every change.
#include <QStringList>
#include <QWidget>

#include <functional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMimeData;
class QPushButton;
class QScrollArea;
class QTimer;

class MyHomePage : public QWidget {
    Q_OBJECT
public:
    // Shows the open-files dialog for the filter and returns the chosen paths in order, or an
    // empty list on cancel. Tests put a function of their own here.
    using Chooser = std::function<QStringList(QWidget* parent, const QString& filter)>;
    // Shows an error to the user. Tests record it instead of opening a modal box.
    using Warner = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    static constexpr int kFinishIntervalMs = 4000;

    explicit MyHomePage(QWidget* parent = nullptr);

    // "Spreadsheets (xlsx, xlsm, ods, csv, tsv)" from the library's supported extensions.
    static QString filterLabel();
    // The label followed by the globs, upper-case ones too: some platform dialogs match case.
    static QString fileFilter();
    // True for a path whose extension the library takes, compared without regard to case.
    static bool isSupportedFile(const QString& path);

    void setChooser(Chooser chooser) { _chooser = std::move(chooser); }
    void setWarner(Warner warner) { _warner = std::move(warner); }
    void setFinishInterval(int milliseconds);

    // State, read by tests and by nothing else outside.
    const QStringList& spreadsheet() const { return _spreadsheet; }
    bool showChoose() const { return _showChoose; }
    bool showChosen() const { return _showChosen; }
    bool showFinish() const { return _showFinish; }
    const QString& finishMsg() const { return _finishMsg; }

    QFrame* chooseSection() const { return _chooseSection; }
    QFrame* chosenSection() const { return _chosenSection; }
    QFrame* finishSection() const { return _finishSection; }
    QPushButton* chooseButton() const { return _chooseButton; }
    QPushButton* makeButton() const { return _makeButton; }
    QLabel* chosenFilesLabel() const { return _chosenFilesLabel; }
    QLabel* finishLabel() const { return _finishLabel; }
    QTimer* finishTimer() const { return _finishTimer; }

public slots:
    // "Kies": asks the chooser for files and, unless cancelled, shows them.
    void _on_SelectSpreadsheet();
    // "maak de upload files": writes the briefing files of the chosen list, shows the message.
    void _on_makeBriefingFiles();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _onFilesChosen(const QStringList& paths);
    void _onFinishTimeout();
    void _reportError(const QString& file, const QString& kind, const QString& reason);
    void _rebuild();
    static QStringList _supportedFiles(const QMimeData* mimeData);

    QStringList _spreadsheet;
    bool _showChoose = true;
    bool _showChosen = false;
    bool _showFinish = false;
    QString _finishMsg;

    Chooser _chooser;
    Warner _warner;

    QFrame* _chooseSection;
    QFrame* _chosenSection;
    QFrame* _finishSection;
    QPushButton* _chooseButton;
    QPushButton* _makeButton;
    QLabel* _chosenFilesLabel;
    QScrollArea* _chosenFilesArea;
    QLabel* _finishLabel;
    QTimer* _finishTimer;
};
