#include "SyncClient.h"

#include "SyncTarget.h"
#include "TimerSchedule.h"

#include <cmath>

#include <cerrno>
#include <netdb.h>

namespace velmora {

namespace {

// The system's error number for each kind of socket error, for the error text.
int systemErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
        return ECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return EAI_NONAME; // the resolver's own code
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return EMFILE;
    case QAbstractSocket::SocketTimeoutError:
        return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
        return ENETUNREACH;
    case QAbstractSocket::AddressInUseError:
        return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return EOPNOTSUPP;
    default:
        return EIO;
    }
}

QString socketErrorText(const QString& message, int number, const QString& operation)
{
    return QStringLiteral("Socket error: %1 (%2), on API '%3'")
        .arg(message)
        .arg(number)
        .arg(operation);
}

} // namespace

ClientErrorReaction reactionToSocketError(QAbstractSocket::SocketError error,
                                          const QString& message, bool wasConnected)
{
    const int number = systemErrorNumber(error);
    // The server closing the connection is the ordinary end of following
    // (it stopped listening), not a failure.
    if (error == QAbstractSocket::RemoteHostClosedError) return {};
    if (error == QAbstractSocket::HostNotFoundError)
        return {true, true, socketErrorText(message, number, QStringLiteral("ASync Lookup"))};
    if (wasConnected) return {true, true, socketErrorText(message, number, QStringLiteral("send"))};
    // Refused or timed out while connecting: nothing else changes, and the lyric
    // line keeps saying so.
    return {true, false, QStringLiteral("Asynchronous socket error %1").arg(number)};
}

SyncClient::SyncClient(SyncTarget& target, quint16 port, QObject* parent)
    : QObject(parent), m_target(target), m_port(port),
      m_follower(std::make_unique<LiteralFollower>(target))
{
    setObjectName(QStringLiteral("Client"));
    connect(&m_socket, &QTcpSocket::connected, this, &SyncClient::ClientConnect);
    connect(&m_socket, &QTcpSocket::readyRead, this, &SyncClient::ClientRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_following) ClientDisconnect();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &SyncClient::ClientError);
}

SyncClient::~SyncClient()
{
    // The window is going: the socket closes without telling anyone.
    m_socket.disconnect(this);
    m_socket.abort();
}

void SyncClient::setFollower(std::unique_ptr<SyncFollower> follower)
{
    if (m_following) m_follower->connectionEnded();
    m_follower = std::move(follower);
    if (m_following) m_follower->connectionStarted();
}

qint64 SyncClient::LastSyncRequest() const
{
    return qint64(std::floor(m_lastSyncRequestMs));
}

void SyncClient::connectToServer(const QString& host)
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState) disconnectFromServer();
    m_target.setLyric(ConnectingText);
    m_socket.connectToHost(host, m_port);
}

void SyncClient::disconnectFromServer()
{
    m_socket.abort();
    if (m_following) ClientDisconnect();
}

void SyncClient::sendSyncRequest()
{
    if (!m_following) return;
    m_lastSyncRequestMs = SteadyClock().nowMs();
    m_socket.write(SyncRequest.data(), SyncRequest.size());
    m_socket.flush(); // out now, not when the event loop next runs
}

void SyncClient::ClientConnect()
{
    // Two bytes every 20 ms: waiting to fill a segment would only delay them.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_following = true;
    m_malformedReported = false;
    m_follower->connectionStarted();
    Q_EMIT followingStarted();
}

void SyncClient::ClientRead()
{
    const double now = SteadyClock().nowMs();
    const SyncArrival arrival{halfRoundTrip(qint64(std::floor(now)), LastSyncRequest()), now,
                              now - m_lastSyncRequestMs};
    // Everything that has arrived is one piece, read on its own.
    const SyncReading reading = ProcessSync(m_socket.readAll());
    m_follower->follow(reading, arrival);
    if (reading.error && !m_malformedReported) {
        m_malformedReported = true;
        Q_EMIT errorReported(*reading.error);
    }
}

void SyncClient::ClientDisconnect()
{
    m_following = false;
    m_follower->connectionEnded(); // before the clock stops: no beat sounds after it
    m_target.setLyric(QString());
    Q_EMIT followingEnded();
}

void SyncClient::ClientError(QAbstractSocket::SocketError error)
{
    const ClientErrorReaction reaction =
        reactionToSocketError(error, m_socket.errorString(), m_following);
    if (reaction.showsConnectionError) m_target.setLyric(ConnectionErrorText);
    if (reaction.endsConnection) {
        const bool wasFollowing = m_following;
        m_socket.abort(); // an established connection ends through disconnected()
        // A failed lookup never connected, yet it ends like a connection: the
        // lyric line is cleared and the clock stopped.
        if (m_following || !wasFollowing) ClientDisconnect();
    }
    if (reaction.report) Q_EMIT errorReported(*reaction.report);
}

} // namespace velmora
