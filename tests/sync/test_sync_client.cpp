/*
 * Tests the sync client and the sync menu against real servers on free loopback ports, with a
 * RecordingTarget standing in for the clock and display. FollowRig pairs one SyncServer, fed from
 * a ScriptedState, with a client of it. A test sets the scripted beat state and polls, then checks
 * what the target was told. MenuRig adds a second server, the "Telnet" one that this copy runs
 * itself, and a SyncMenu over it and the client. Its prompt lambda records the host it was offered
 * and returns a scripted answer.
 */
#include "SyncClient.h"
#include "SyncDoubles.h"
#include "SyncMenu.h"
#include "SyncServer.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace velmora;
using namespace velmora::testing;

namespace {

// A server on a free port and a client of it, with a recording target.
struct FollowRig
{
    // Declared before the server because the server's source lambda captures this state. Members
    // are built in order and destroyed in reverse, so the state outlives the server that reads it.
    ScriptedState state;
    // Port 0 lets the system pick a free port, and serverPort() reports it once listening.
    SyncServer server{state.source(), 0};
    RecordingTarget target;
    std::unique_ptr<SyncClient> client;
    std::unique_ptr<QSignalSpy> started, ended, errors;

    FollowRig()
    {
        // listen() gives a falsy result when the bind succeeds; the failed-listen test below shows
        // it returning an error otherwise.
        EXPECT_FALSE(server.listen());
        // Built only after listen, since the port exists only once the server is bound.
        client = std::make_unique<SyncClient>(target, server.serverPort());
        started = std::make_unique<QSignalSpy>(client.get(), &SyncClient::followingStarted);
        ended = std::make_unique<QSignalSpy>(client.get(), &SyncClient::followingEnded);
        errors = std::make_unique<QSignalSpy>(client.get(), &SyncClient::errorReported);
    }

    bool follow()
    {
        client->connectToServer(QStringLiteral("127.0.0.1"));
        return waitUntil([&] { return client->isConnected(); });
    }

    // One request, and its reply applied.
    bool poll()
    {
        // The client calls AlignCounter once for every reply it handles, even a malformed one. A
        // rise in this counter therefore marks that the answer to this request has been dealt
        // with.
        const int before = target.alignCounter;
        client->sendSyncRequest();
        return waitUntil([&] { return target.alignCounter > before; });
    }
};

BeatSnapshot at(const char* bar, const char* beat, const char* lyric, int tempo = 120, int up = 4)
{
    // Keeps running()'s playing flag and msSinceBeat of 250, and overrides only the fields a test
    // varies.
    BeatSnapshot s = ScriptedState::running();
    s.tempo = tempo;
    s.beatsInBar = up;
    s.barText = QString::fromLatin1(bar);
    s.beatText = QString::fromLatin1(beat);
    s.lyric = QString::fromUtf8(lyric);
    return s;
}

} // namespace

TEST(SyncClient, FollowsARunningServersCounterBeatsAndLyric)
{
    FollowRig rig;
    rig.state.set(at("-1", "1", "", 96, 3));
    ASSERT_TRUE(rig.follow());
    EXPECT_EQ(rig.started->count(), 1);
    EXPECT_EQ(rig.target.lyricText, ConnectingText); // the greeting changes nothing

    struct Step
    {
        const char* bar;
        const char* beat;
        const char* lyric;
    };
    // The first step repeats the counter the target already shows (-1.1), so it sounds nothing.
    // Each later step changes the beat number and sounds once, which gives the six beats checked
    // below. The bar changes at 0.1 and 1.1 land on beat "1" and are recorded as "!1". "Größe"
    // checks that a non-Latin-1 lyric survives the trip as UTF-8.
    const Step steps[] = {{"-1", "1", ""},    {"-1", "2", ""},    {"-1", "3", ""},
                          {"0", "1", "Left"}, {"0", "2", "Left"}, {"0", "3", "Right"},
                          {"1", "1", "Größe"}};
    for (const Step& s : steps) {
        rig.state.set(at(s.bar, s.beat, s.lyric, 96, 3));
        ASSERT_TRUE(rig.poll()) << s.bar << "." << s.beat;
        EXPECT_EQ(rig.target.bar + "." + rig.target.beat, QString("%1.%2").arg(s.bar, s.beat));
        EXPECT_EQ(rig.target.lyricText, QString::fromUtf8(s.lyric));
    }
    EXPECT_EQ(rig.target.tempo, 96);
    EXPECT_EQ(rig.target.up, 3);
    // A beat for every new beat number, the bar beats accented.
    EXPECT_EQ(rig.target.beats, (QStringList{"2", "3", "!1", "2", "3", "!1"}));
    EXPECT_GE(rig.client->LastSyncRequest(), 0);
    EXPECT_EQ(rig.errors->count(), 0);
}

TEST(SyncClient, TheServerStoppingEndsFollowing)
{
    FollowRig rig;
    ASSERT_TRUE(rig.follow());
    ASSERT_TRUE(rig.poll());
    // Closing the server ends the client's connection from the far side, with no client call.
    rig.server.close();
    ASSERT_TRUE(waitUntil([&] { return rig.ended->count() == 1; }));
    EXPECT_FALSE(rig.client->isConnected());
    // Ending to follow clears the lyric rather than leaving the last line shown.
    EXPECT_EQ(rig.target.lyricText, QString());
    EXPECT_EQ(rig.errors->count(), 0);
    // A request now goes nowhere and changes nothing.
    rig.client->sendSyncRequest();
    EXPECT_EQ(rig.ended->count(), 1);
}

TEST(SyncClient, ARefusedConnectionSaysSoAndChangesNothingElse)
{
    quint16 freePort = 0;
    {
        // The probe binds a free port and is destroyed at the end of this block, leaving a port
        // with no listener, so the connection attempt is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    RecordingTarget target;
    SyncClient client(target, freePort);
    QSignalSpy ended(&client, &SyncClient::followingEnded);
    QSignalSpy errors(&client, &SyncClient::errorReported);
    client.connectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("Asynchronous socket error %1").arg(ECONNREFUSED));
    EXPECT_EQ(target.lyricText, ConnectionErrorText);
    // The refused connection never began following, so no end is signalled, unlike the failed
    // lookup in the next test.
    EXPECT_EQ(ended.count(), 0);
}

TEST(SyncClient, AHostThatCannotBeFoundEndsLikeAConnection)
{
    RecordingTarget target;
    // Port 1 is never used here because the lookup fails before any connect.
    SyncClient client(target, 1);
    QSignalSpy ended(&client, &SyncClient::followingEnded);
    QSignalSpy errors(&client, &SyncClient::errorReported);
    client.connectToServer(QString()); // no name: the lookup fails without asking the network
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith("Socket error: "));
    EXPECT_TRUE(errors.at(0).at(0).toString().endsWith("on API 'ASync Lookup'"));
    EXPECT_EQ(target.calls.filter("lyric"),
              (QStringList{"lyric Connecting...", "lyric Connection Error!", "lyric "}));
    // A failed lookup emits followingEnded once, after "Connecting..." and the error text, and the
    // lyric is then cleared.
    EXPECT_EQ(ended.count(), 1);
}

// A server of the test's own that answers every request with a bad reply.
TEST(SyncClient, AMalformedReplyIsReportedOncePerConnection)
{
    QTcpServer faulty;
    ASSERT_TRUE(faulty.listen(QHostAddress::LocalHost, 0));
    // Every reply carries the non-number "x" in the third field, behind a valid tempo.
    QObject::connect(&faulty, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = faulty.nextPendingConnection();
        // Using the socket as the context object drops this handler along with the socket.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("\"120;4;x;3;2;1;250;;\"\r\n");
        });
    });
    RecordingTarget target;
    SyncClient client(target, faulty.serverPort());
    QSignalSpy errors(&client, &SyncClient::errorReported);

    // Two connections show that the report resets on reconnect. Three bad replies per connection
    // raise the error count by exactly one each time.
    for (int connection = 1; connection <= 2; ++connection) {
        client.connectToServer(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
        for (int i = 0; i < 3; ++i) {
            const int before = target.alignCounter;
            client.sendSyncRequest();
            ASSERT_TRUE(waitUntil([&] { return target.alignCounter > before; }));
        }
        EXPECT_EQ(errors.count(), connection);
        client.disconnectFromServer();
    }
    EXPECT_EQ(errors.at(0).at(0).toString(), "'x' is not a valid integer value");
    EXPECT_EQ(target.tempo, 120); // what came before the bad field was applied
}

namespace {

// This copy: its own server (Telnet) on a free port, its client of a remote
// server, and the menu over both.
struct MenuRig
{
    ScriptedState remoteState;
    // The server this copy follows; it listens from the start.
    SyncServer remote{remoteState.source(), 0};
    ScriptedState ownState;
    // This copy's own server. It starts idle; only the menu makes it listen or stop.
    SyncServer telnet{ownState.source(), 0};
    RecordingTarget target;
    std::unique_ptr<SyncClient> client;
    // The prompt's answer. An empty optional acts as Cancel.
    std::optional<QString> answer = QStringLiteral("127.0.0.1");
    QStringList prompts;
    std::unique_ptr<SyncMenu> menu;
    QList<bool> checks;
    QStringList errors;

    MenuRig()
    {
        EXPECT_FALSE(remote.listen());
        client = std::make_unique<SyncClient>(target, remote.serverPort());
        // The prompt receives the previously entered host, which the last test checks.
        menu = std::make_unique<SyncMenu>(telnet, *client, [this](const QString& previous) {
            prompts << previous;
            return answer;
        });
        QObject::connect(menu.get(), &SyncMenu::waitCheckedChanged,
                         [this](bool c) { checks << c; });
        QObject::connect(menu.get(), &SyncMenu::errorReported,
                         [this](const QString& e) { errors << e; });
    }

    bool followRemote()
    {
        menu->SyncToClick();
        return waitUntil([&] { return client->isConnected(); });
    }
};

} // namespace

TEST(SyncMenu, WaitListensAndUncheckingItStops)
{
    MenuRig rig;
    rig.menu->WaitClick(true);
    EXPECT_TRUE(rig.telnet.isListening());
    EXPECT_TRUE(rig.menu->waitChecked());
    rig.menu->WaitClick(false);
    EXPECT_FALSE(rig.telnet.isListening());
    EXPECT_FALSE(rig.menu->waitChecked());
    EXPECT_EQ(rig.checks, (QList<bool>{true, false}));
}

TEST(SyncMenu, AFailedListenUnchecksWaitAndReportsTheBindError)
{
    ScriptedState state;
    // Holds a port so that a second server asking for the same port fails to bind.
    SyncServer blocker(state.source(), 0);
    ASSERT_FALSE(blocker.listen());
    RecordingTarget target;
    SyncClient client(target, 1);
    SyncServer telnet(state.source(), blocker.serverPort());
    // The prompt always cancels; this test never follows anyone.
    SyncMenu menu(telnet, client, [](const QString&) { return std::optional<QString>(); });
    QStringList errors;
    QList<bool> checks;
    QObject::connect(&menu, &SyncMenu::errorReported, [&](const QString& e) { errors << e; });
    QObject::connect(&menu, &SyncMenu::waitCheckedChanged, [&](bool c) { checks << c; });

    menu.WaitClick(true);
    EXPECT_EQ(errors, QStringList{addressInUseText()});
    EXPECT_FALSE(menu.waitChecked());
    // Only the last change is checked. Wait may be checked first and then unchecked when the bind
    // fails.
    EXPECT_EQ(checks.last(), false);
    EXPECT_FALSE(telnet.isListening());
}

// Every way of leaving a server leaves this copy listening, and Wait shows it.
TEST(SyncMenu, LeavingAServerListensWithWaitChecked)
{
    struct Way
    {
        const char* name;
        void (*leave)(SyncMenu&);
    };
    // All three actions are made while following, so each one means "leave" rather than its usual
    // effect.
    const Way ways[] = {
        {"the indicator", [](SyncMenu& m) { m.VSTClick(); }},
        {"Sync with Server again", [](SyncMenu& m) { m.SyncToClick(); }},
        {"Wait for Connections", [](SyncMenu& m) { m.WaitClick(true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh rig for each way, so no way inherits the connection or listening state of the
        // one before.
        MenuRig rig;
        QSignalSpy ended(rig.client.get(), &SyncClient::followingEnded);
        ASSERT_TRUE(rig.followRemote());
        ASSERT_EQ(rig.prompts.size(), 1);

        way.leave(*rig.menu);
        EXPECT_FALSE(rig.client->isConnected());
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(rig.target.lyricText, QString());
        EXPECT_TRUE(rig.telnet.isListening());
        EXPECT_TRUE(rig.menu->waitChecked());
        EXPECT_EQ(rig.prompts.size(), 1); // leaving asks for no host
        QTcpSocket peer;
        // A new peer of this copy's server is greeted, which shows it is really accepting
        // connections again.
        ASSERT_TRUE(connectPeer(peer, rig.telnet.serverPort()));
        EXPECT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());
    }
}

TEST(SyncMenu, ConfirmingAHostWhileWaitingStopsTheServerFirst)
{
    MenuRig rig;
    rig.menu->WaitClick(true);
    QTcpSocket peer;
    ASSERT_TRUE(connectPeer(peer, rig.telnet.serverPort()));
    ASSERT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());

    // Cancel changes nothing.
    rig.answer.reset();
    // With the answer cancelled, the prompt runs but nothing is stopped, connected or shown.
    rig.menu->SyncToClick();
    EXPECT_TRUE(rig.telnet.isListening());
    EXPECT_TRUE(rig.menu->waitChecked());
    EXPECT_TRUE(rig.target.calls.isEmpty());

    // OK: by the time "Connecting..." shows, the server and its peers are gone.
    bool listeningWhileConnecting = true;
    // Both values start opposite to the expected ones, so the checks fail if the hook never sees
    // "Connecting...".
    int peersWhileConnecting = -1;
    rig.target.onSetLyric = [&](const QString& text) {
        if (text != ConnectingText) return;
        listeningWhileConnecting = rig.telnet.isListening();
        peersWhileConnecting = rig.telnet.connectionCount();
    };
    rig.answer = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(rig.followRemote());
    EXPECT_FALSE(listeningWhileConnecting);
    EXPECT_EQ(peersWhileConnecting, 0);
    EXPECT_FALSE(rig.menu->waitChecked());
    EXPECT_EQ(rig.checks, (QList<bool>{true, false}));
    EXPECT_TRUE(closedByServer(peer));
    // The prompt is offered the name entered last.
    EXPECT_EQ(rig.prompts, (QStringList{"", ""}));
    // Leaving makes this copy listen with Wait checked. Unchecking Wait stops that, so the next
    // follow starts from a plain state.
    rig.menu->VSTClick();
    rig.menu->WaitClick(false);
    ASSERT_TRUE(rig.followRemote());
    EXPECT_EQ(rig.prompts.last(), "127.0.0.1");
}
