#include "application/file_hand_over.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// A list of paths is small; anything larger is not from one of our own starts.
constexpr qint64 kMaxMessageBytes = qint64{1} << 20;
constexpr int kWaitMs = 1000;
// The window answers from its event loop, which never waits on work; a busy machine may be slow.
constexpr int kAnswerWaitMs = 5000;
const QByteArray kTaken = QByteArrayLiteral("taken\n");

}  // namespace

QStringList FileHandOver::filesFromArguments(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].isEmpty()) files << QFileInfo(arguments[i]).absoluteFilePath();
    return files;
}

QString FileHandOver::serverName() {
    const QString name = QStringLiteral("nl.plimo.briefing-generator");
#if defined(Q_OS_LINUX)
    // The user's own runtime folder where the session has one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(name + QStringLiteral(".socket"));
#endif
    // Else a name in the shared temporary folder that differs per user.
    const QByteArray user = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return name + QLatin1Char('-') + QString::fromLatin1(user.left(16));
}

bool FileHandOver::handOver(const QString& name, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs)) return false;
    // One path a line, and an empty line at the end; a line feed in a file name is not carried.
    QByteArray message;
    for (const QString& file : files)
        if (!file.isEmpty() && !file.contains(QLatin1Char('\n'))) message += file.toUtf8() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs) && socket.bytesToWrite() > 0) return false;
    // Only the window's answer says the files are in its hands.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerWaitMs)) answer += socket.readAll();
    answer += socket.readAll();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
    return answer == kTaken;
}

FileHandOver::FileHandOver(const QString& name, QObject* parent)
    : QObject(parent), _server(new QLocalServer(this)), _name(name) {
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(name) && _server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on it (handOver came first), so it is what a crashed window left.
        QLocalServer::removeServer(name);
        _server->listen(name);
    }
    connect(_server, &QLocalServer::newConnection, this, &FileHandOver::_onConnection);
}

bool FileHandOver::isListening() const { return _server->isListening(); }

void FileHandOver::stopTaking() {
    _taking = false;
    _server->close();
    // Starts that are still sending get no answer, so they keep their files.
    for (QLocalSocket* socket : _received.keys()) socket->abort();
}

void FileHandOver::takeAgain() {
    if (_taking) return;
    _taking = true;
    // A start that was told no may have opened its own window on the name meanwhile: that one
    // keeps it.
    _server->listen(_name);
}

void FileHandOver::_onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        if (!_taking) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        _received.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            _received.remove(socket);
            socket->deleteLater();
        });
        _read(socket);
    }
}

void FileHandOver::_read(QLocalSocket* socket) {
    auto found = _received.find(socket);
    if (found == _received.end()) return;
    QByteArray& message = found.value();
    message += socket->readAll();
    if (message.size() > kMaxMessageBytes) {
        _received.erase(found);
        socket->abort();
        return;
    }
    // The list is complete at its empty line.
    if (message != "\n" && !message.endsWith("\n\n")) return;
    const QByteArray complete = message;
    _received.erase(found);
    if (!_taking) {
        socket->abort();
        return;
    }
    QStringList files;
    for (const QByteArray& line : complete.split('\n'))
        if (!line.isEmpty()) files << QString::fromUtf8(line);
    emit filesReceived(files);
    socket->write(kTaken);
    socket->flush();
    socket->disconnectFromServer();
}
