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
    // One path a line; a line feed in a file name is not carried.
    QByteArray message;
    for (const QString& file : files)
        if (!file.contains(QLatin1Char('\n'))) message += file.toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs) && socket.bytesToWrite() > 0) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
    return true;
}

FileHandOver::FileHandOver(const QString& name, QObject* parent) : QObject(parent), _server(new QLocalServer(this)) {
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(name) && _server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on it (handOver came first), so it is what a crashed window left.
        QLocalServer::removeServer(name);
        _server->listen(name);
    }
    connect(_server, &QLocalServer::newConnection, this, &FileHandOver::_onConnection);
}

bool FileHandOver::isListening() const { return _server->isListening(); }

void FileHandOver::_onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
        });
        // The list is complete once the other start has hung up.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { _read(socket); });
        if (socket->state() == QLocalSocket::UnconnectedState) _read(socket);
    }
}

void FileHandOver::_read(QLocalSocket* socket) {
    if (socket->property("read").toBool()) return;
    socket->setProperty("read", true);
    const QByteArray message = socket->readAll().left(kMaxMessageBytes);
    socket->deleteLater();
    QStringList files;
    for (const QByteArray& line : message.split('\n'))
        if (!line.isEmpty()) files << QString::fromUtf8(line);
    emit filesReceived(files);
}
