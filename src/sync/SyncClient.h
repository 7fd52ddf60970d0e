#pragma once

#include "SyncFollower.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace velmora {

class SyncTarget;

// The sync client ("Sync with Server"): one connection to a server, polled with
// sendSyncRequest on every tick of the clock in sync-client mode, each arrived
// piece of text read with ProcessSync and handed to the follower. Everything runs
// on the user-interface thread, socket events included.
//
// The window learns what happened through the signals: followingStarted when the
// connection is made, followingEnded when it has ended, errorReported with the
// text for the error box. The lyric line ("Connecting...", "Connection Error!",
// cleared at the end) is set through the target.
class SyncClient : public QObject
{
    Q_OBJECT
public:
    explicit SyncClient(SyncTarget& target, quint16 port = SyncPort, QObject* parent = nullptr);
    ~SyncClient() override;

    // Replaces the follower (the literal one at first), e.g. by the one that
    // predicts the server's beat (makeSyncFollower).
    void setFollower(std::unique_ptr<SyncFollower> follower);

    // Shows "Connecting..." and starts connecting to the host (a name or an
    // address); a connection attempt still under way is given up first.
    void connectToServer(const QString& host);
    // Ends the connection; ClientDisconnect runs when one was established.
    void disconnectFromServer();
    bool isConnected() const { return m_following; }

    // One status request; the clock's tick in sync-client mode calls it. Records
    // LastSyncRequest and does not wait for the answer.
    void sendSyncRequest();
    // The monotonic clock, in whole ms, when the last request was sent.
    qint64 LastSyncRequest() const;

Q_SIGNALS:
    // Show VST, PlayMode 2, hide the menu, playlist and tempo panels, clear Paused,
    // and poll: clock period SyncPollIntervalMs, clock started.
    void followingStarted();
    // Hide VST, show the panels, stop the clock, Stop, and back to free play.
    void followingEnded();
    void errorReported(const QString& text);

private:
    void ClientConnect();
    void ClientRead();
    void ClientDisconnect();
    void ClientError(QAbstractSocket::SocketError error);

    SyncTarget& m_target;
    quint16 m_port;
    QTcpSocket m_socket;
    std::unique_ptr<SyncFollower> m_follower;
    double m_lastSyncRequestMs = 0; // the monotonic clock, fractional
    bool m_following = false;
    // A malformed reply is reported once per connection: a faulty server would
    // otherwise open fifty error boxes a second.
    bool m_malformedReported = false;
};

// What ClientError does about one socket error.
struct ClientErrorReaction
{
    bool showsConnectionError = false; // "Connection Error!" as the lyric line
    bool endsConnection = false;       // close the socket; ClientDisconnect runs
    std::optional<QString> report;     // the error box's text
};

// wasConnected: the connection had been established when the error came.
ClientErrorReaction reactionToSocketError(QAbstractSocket::SocketError error,
                                          const QString& message, bool wasConnected);

inline const QString ConnectingText = QStringLiteral("Connecting...");
inline const QString ConnectionErrorText = QStringLiteral("Connection Error!");
// The indicator's hints: while following, and as the disconnection leaves it.
inline const QString VstFollowingHint =
    QStringLiteral("Sync with server is active, click to disconnect");
inline const QString VstDisconnectedHint = QStringLiteral("Connect to VST Sync Server");

} // namespace velmora
