#pragma once

#include "SyncProtocol.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace velmora {

class SyncServerWorker;

// The sync server ("Wait for Connections"): a TCP service on all local addresses
// (IPv4, and IPv6 where the system has it) that greets each peer and answers each
// line "t" with the status reply of one beat snapshot.
//
// All of its sockets live on a thread of its own, so a busy window never delays a
// reply. It only reads: the snapshot source is its one view of the beat state, and
// nothing a peer sends changes anything. The source is called on the server's
// thread; it must take the state under its lock and never wait for the
// user-interface thread, which may be waiting in close().
class SyncServer : public QObject
{
    Q_OBJECT
public:
    using SnapshotSource = std::function<BeatSnapshot()>;

    // Port 0 listens on any free port (see serverPort()).
    explicit SyncServer(SnapshotSource snapshot, quint16 port = SyncPort,
                        QObject* parent = nullptr);
    ~SyncServer() override;

    // Starts listening; nothing when it is already listening. Returns the error text
    // for the error box when the port cannot be bound.
    std::optional<QString> listen();
    // Stops listening and closes every open connection before it returns.
    void close();
    bool isListening() const;
    // The port listened on, or 0.
    quint16 serverPort() const;
    int connectionCount() const { return m_connectionCount.load(); }

    // How long a connection may stay silent; takes effect at the next listen().
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

private:
    SnapshotSource m_snapshot;
    quint16 m_port;
    std::chrono::milliseconds m_idleTimeout = SyncIdleTimeout;
    std::unique_ptr<QThread> m_thread;
    SyncServerWorker* m_worker = nullptr; // lives on m_thread, deleted when it ends
    quint16 m_listeningPort = 0;
    std::atomic<int> m_connectionCount{0};
};

// The text shown when listening fails because another program holds the port.
QString addressInUseText();

} // namespace velmora
