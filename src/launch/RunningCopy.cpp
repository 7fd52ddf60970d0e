#include "RunningCopy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <utility>

#include <unistd.h>

namespace velmora {

namespace {

// A request: the magic, the length of the rest (32 bits, big-endian), then the
// paths in the file system's own encoding, each ended by a NUL (which no path
// holds). The receipt is one byte.
constexpr char Magic[] = "VLM1";
constexpr qsizetype MagicSize = 4;
constexpr qsizetype HeaderSize = MagicSize + 4;
constexpr char Receipt = 'K';
// A sender that stops half-way is dropped after this long.
constexpr int StalledRequestMs = 5000;

QByteArray encodeRequest(const QStringList& files)
{
    QByteArray body;
    for (const QString& file : files) {
        body += QFile::encodeName(file);
        body += '\0';
    }
    QByteArray request(Magic, MagicSize);
    char size[4];
    qToBigEndian(quint32(body.size()), size);
    request.append(size, 4);
    return request + body;
}

QStringList decodeBody(const QByteArray& body)
{
    QStringList files;
    for (const QByteArray& path : body.split('\0')) {
        if (!path.isEmpty()) files.append(QFile::decodeName(path));
    }
    return files;
}

} // namespace

QString runningCopyName()
{
    const QString chosen = qEnvironmentVariable("VELMORA_INSTANCE_SOCKET");
    if (!chosen.isEmpty()) return chosen;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("velmora"));
    return QStringLiteral("velmora-%1").arg(::getuid());
}

HandOver handOverFiles(const QString& name, const QStringList& files,
                       std::chrono::milliseconds wait)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // A local connection is made or refused at once; a name without a server is
    // refused.
    if (!socket.waitForConnected(1000)) return HandOver::NoRunningCopy;
    const QDeadlineTimer deadline(wait);
    socket.write(encodeRequest(files));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return HandOver::NoAnswer;
    }
    // The running copy answers once its event loop has read the request; while
    // it is still starting, that takes a moment.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState ||
            !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    char answer = 0;
    if (socket.read(&answer, 1) == 1 && answer == Receipt) return HandOver::Delivered;
    return HandOver::NoAnswer;
}

RunningCopyServer::RunningCopyServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    // No access options: with them Qt makes the socket elsewhere and renames it
    // over the name, which would take the name from a copy that listens there.
    // The runtime folder is the user's alone; in the temporary folder the umask
    // keeps other users from connecting.
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopyServer::takeConnection);
}

RunningCopyServer::~RunningCopyServer() = default;

bool RunningCopyServer::listen(const QString& name)
{
    if (m_server->listen(name)) return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) return false; // a live copy listens there
    // The socket of a copy that ended without removing it.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void RunningCopyServer::deliverTo(Receiver receiver)
{
    m_receiver = std::move(receiver);
    const QList<QStringList> kept = std::exchange(m_kept, {});
    for (const QStringList& files : kept)
        m_receiver(files);
}

void RunningCopyServer::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(StalledRequestMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void RunningCopyServer::readRequest(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < HeaderSize) return;
    const QByteArray header = socket->peek(HeaderSize);
    const quint32 size = qFromBigEndian<quint32>(header.constData() + MagicSize);
    if (!header.startsWith(QByteArray(Magic, MagicSize)) || size > MaxRequestBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < HeaderSize + qint64(size)) return;
    socket->skip(HeaderSize);
    const QStringList files = decodeBody(socket->read(size));
    socket->write(&Receipt, 1);
    socket->disconnectFromServer();
    deliver(files);
}

void RunningCopyServer::deliver(const QStringList& files)
{
    if (files.isEmpty()) return;
    if (m_receiver)
        m_receiver(files);
    else
        m_kept.append(files);
}

} // namespace velmora
