#pragma once
// Spreadsheets opened from the file manager: the paths on the window's command line, and a
// second start that hands its paths to the window already open instead of opening another.
// Carried over a local socket named per user, holding nothing but the list of paths; the
// window answers once it has taken them, so a start whose files were not taken opens a window
// of its own.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class FileHandOver : public QObject {
    Q_OBJECT
public:
    // The paths on a command line (the program first), made absolute: a file manager may start
    // the window in any folder.
    static QStringList filesFromArguments(const QStringList& arguments);
    // The socket's name, one per user, so that each user has a window of their own.
    static QString serverName();
    // Gives the files to a window listening on name and waits for it to say it took them; false
    // when none answers, or the one that answers is closing. Blocks the calling thread.
    static bool handOver(const QString& name, const QStringList& files);

    // Listens on name for the files of later starts. A name left behind by a window that
    // crashed is taken over at once.
    explicit FileHandOver(const QString& name, QObject* parent = nullptr);
    bool isListening() const;
    // The window is closing: no more files are taken, and a start that is handing files over
    // right now is told no, so it opens its own window.
    void stopTaking();
    // The window stays after all: files are taken again, unless another window has the name now.
    void takeAgain();

signals:
    // A later start asked for these files (possibly none: it only wants the window shown).
    void filesReceived(const QStringList& files);

private:
    void _onConnection();
    void _read(QLocalSocket* socket);

    QLocalServer* _server;
    QString _name;
    bool _taking = true;
    // What each start has sent so far; its list ends with an empty line.
    QHash<QLocalSocket*, QByteArray> _received;
};
