#include "SyncServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <vector>

namespace velmora {

QString addressInUseText()
{
    return QStringLiteral("Could not bind socket. Address and port are already in use.");
}

namespace {

// Replies a peer has asked for but not read. Our client reads every reply at once;
// a peer that only sends would otherwise grow the server's memory without end.
constexpr qint64 MaxUnreadReplyBytes = 1024 * 1024;

// One peer, on the server's thread: reads lines, answers "t", and ends itself on
// silence, an overlong line or a peer that stopped reading.
class ServerConnection final : public QObject
{
public:
    ServerConnection(QTcpSocket* socket, const SyncServer::SnapshotSource& snapshot,
                     std::chrono::milliseconds idleTimeout,
                     std::function<void(ServerConnection*)> ended, QObject* parent)
        : QObject(parent), m_socket(socket), m_snapshot(snapshot), m_ended(std::move(ended))
    {
        m_socket->setParent(this);
        // Replies are small and wanted at once: no waiting to fill a segment.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleTimeout);
        connect(&m_idle, &QTimer::timeout, this, &ServerConnection::end);
        connect(m_socket, &QTcpSocket::readyRead, this, &ServerConnection::readLines);
        connect(m_socket, &QTcpSocket::disconnected, this, &ServerConnection::end);
        m_socket->write(SyncGreeting.data(), SyncGreeting.size());
        m_idle.start();
    }

    ~ServerConnection() override
    {
        m_socket->disconnect(this);
        m_socket->abort();
    }

private:
    void readLines()
    {
        m_idle.start();
        m_pending += m_socket->readAll();
        qsizetype start = 0;
        for (;;) {
            const qsizetype lf = m_pending.indexOf('\n', start);
            if (lf < 0) break;
            // The limit counts every byte before the line feed, a CR included.
            if (lf - start > MaxSyncLineBytes) return end();
            QByteArrayView line = QByteArrayView(m_pending).sliced(start, lf - start);
            if (line.endsWith('\r')) line.chop(1);
            start = lf + 1;
            // Only the exact request is answered; an empty line, and every other
            // line, gets nothing. Our own client never sends anything else.
            if (line == "t") m_socket->write(statusReply(m_snapshot()));
        }
        m_socket->flush(); // the replies leave now, not on the next turn of the loop
        m_pending.remove(0, start);
        if (m_pending.size() > MaxSyncLineBytes) return end();
        if (m_socket->bytesToWrite() > MaxUnreadReplyBytes) return end();
    }

    void end()
    {
        if (m_finished) return;
        m_finished = true;
        m_idle.stop();
        m_socket->disconnect(this);
        m_socket->abort();
        m_ended(this);
    }

    QTcpSocket* m_socket;
    const SyncServer::SnapshotSource& m_snapshot;
    std::function<void(ServerConnection*)> m_ended;
    QTimer m_idle;
    QByteArray m_pending; // the start of a line whose line feed has not arrived
    bool m_finished = false;
};

} // namespace

// The listening socket and its connections, all on the server's thread.
class SyncServerWorker final : public QObject
{
public:
    SyncServerWorker(const SyncServer::SnapshotSource& snapshot, std::atomic<int>& count,
                     std::chrono::milliseconds idleTimeout)
        : m_snapshot(snapshot), m_count(count), m_idleTimeout(idleTimeout)
    {
    }

    ~SyncServerWorker() override
    {
        // Connections first: each closes its socket, so every peer sees the end.
        for (ServerConnection* c : m_connections)
            delete c;
        m_count = 0;
    }

    // Runs on the server's thread. Returns the error text, or the bound port.
    std::optional<QString> listen(quint16 port, quint16& boundPort)
    {
        m_server = new QTcpServer(this);
        // The dual-stack address: IPv6 and IPv4 on one socket, or IPv4 alone where
        // the system has no IPv6.
        if (!m_server->listen(QHostAddress::Any, port)) {
            if (m_server->serverError() == QAbstractSocket::AddressInUseError)
                return addressInUseText();
            return QStringLiteral("Could not bind socket. %1").arg(m_server->errorString());
        }
        boundPort = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, &SyncServerWorker::acceptPending);
        return std::nullopt;
    }

private:
    void acceptPending()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            if (int(m_connections.size()) >= MaxSyncConnections) {
                socket->abort(); // at once, not a byte sent
                socket->deleteLater();
                continue;
            }
            m_connections.push_back(new ServerConnection(
                socket, m_snapshot, m_idleTimeout, [this](ServerConnection* c) { ended(c); },
                this));
            m_count = int(m_connections.size());
        }
    }

    void ended(ServerConnection* connection)
    {
        std::erase(m_connections, connection);
        m_count = int(m_connections.size());
        connection->deleteLater(); // we are inside one of its socket's signals
    }

    const SyncServer::SnapshotSource& m_snapshot;
    std::atomic<int>& m_count;
    std::chrono::milliseconds m_idleTimeout;
    QTcpServer* m_server = nullptr;
    std::vector<ServerConnection*> m_connections;
};

SyncServer::SyncServer(SnapshotSource snapshot, quint16 port, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot)), m_port(port)
{
    setObjectName(QStringLiteral("Telnet"));
}

SyncServer::~SyncServer()
{
    close();
}

std::optional<QString> SyncServer::listen()
{
    if (m_thread) return std::nullopt;

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("Telnet"));
    auto* worker = new SyncServerWorker(m_snapshot, m_connectionCount, m_idleTimeout);
    worker->moveToThread(thread.get());
    thread->start();

    std::optional<QString> error;
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        worker, [&] { error = worker->listen(m_port, bound); }, Qt::BlockingQueuedConnection);
    if (error) {
        QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        return error;
    }
    m_thread = std::move(thread);
    m_worker = worker;
    m_listeningPort = bound;
    return std::nullopt;
}

void SyncServer::close()
{
    if (!m_thread) return;
    // Deleted on its own thread, where its sockets live; the peers see the
    // connections end before close() returns.
    SyncServerWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_listeningPort = 0;
}

bool SyncServer::isListening() const
{
    return m_thread != nullptr;
}

quint16 SyncServer::serverPort() const
{
    return m_listeningPort;
}

} // namespace velmora
