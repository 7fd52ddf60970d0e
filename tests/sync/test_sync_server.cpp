/*
 * Exercises the TCP sync server over real loopback sockets: the greeting on connect, replies only
 * to an exact request line, the connection cap, the line length limit, cutting off peers that
 * never read, the idle timeout, bind errors, closing and listening again, IPv6, and consistency
 * under load. The server is built from a function that returns a beat snapshot and is called once
 * per answered request. Tests see what the server read through ScriptedState or their own counting
 * function. Most tests block the test thread in helper reads and waits while the server answers on
 * its own thread.
 */
#include "SyncDoubles.h"
#include "SyncProtocol.h"
#include "SyncServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

namespace {

// A listening server on a free port, over a state the test sets.
struct ServerRig
{
    // Declared before the server because members are built in order, and the server takes this
    // state's source.
    ScriptedState state;
    // Port 0 lets the system pick a free port; port() reports the one chosen.
    SyncServer server{state.source(), 0};

    // The idle timeout is long enough that no test passes by it by accident.
    explicit ServerRig(std::chrono::milliseconds idleTimeout = 10min)
    {
        // Set before listen() so every connection gets the same timeout.
        server.setIdleTimeout(idleTimeout);
        const std::optional<QString> error = server.listen();
        // listen() returns an error text on failure and nothing on success.
        EXPECT_FALSE(error) << error->toStdString();
    }
    quint16 port() const { return server.serverPort(); }
};

// Counts the snapshots taken: each reply carries its number as the lyric.
BeatSnapshot numbered(int n)
{
    // The lyric "#n" lets a test tell which snapshot a reply came from.
    BeatSnapshot s = ScriptedState::running();
    s.lyric = QStringLiteral("#%1").arg(n);
    return s;
}

} // namespace

TEST(SyncServer, GreetsThenAnswersOnlyTheExactRequest)
{
    // Atomic because the server calls the source on its own thread while the test reads the count.
    std::atomic<int> taken{0};
    SyncServer server([&] { return numbered(++taken); }, 0);
    ASSERT_FALSE(server.listen());
    QTcpSocket peer;
    ASSERT_TRUE(connectPeer(peer, server.serverPort()));

    // The greeting, and nothing more before a request.
    struct Line
    {
        QByteArray bytes;
        bool answered;
    };
    // Only "t" followed by LF or CR LF is a request. A leading blank, a trailing word, a capital
    // T, a doubled CR or an empty line is ignored without a reply.
    const Line lines[] = {
        {"t\n", true},    {"t\r\n", true}, {"\n", false},   {"\r\n", false},    {"T\n", false},
        {"t x\n", false}, {"tt\n", false}, {" t\n", false}, {"t\r\r\n", false}, {"x\n", false},
    };
    QByteArray expected = SyncGreeting.toByteArray();
    int answers = 0;
    for (const Line& line : lines) {
        peer.write(line.bytes);
        // Snapshot numbers follow answered requests only, so a reply to an ignored line would
        // shift every number after it.
        if (line.answered) expected += statusReply(numbered(++answers));
    }
    // One request arriving in two writes is still one request; it comes last, so
    // a reply to any ignored line would have come before it.
    peer.write("t");
    peer.flush();
    peer.write("\n");
    // The split request is the last one answered, so it takes the next number.
    expected += statusReply(numbered(++answers));

    EXPECT_EQ(readBytes(peer, expected.size()), expected);
    // Ignored lines take no snapshot at all.
    EXPECT_EQ(taken.load(), answers);
}

TEST(SyncServer, RepliesAreBuiltOnTheServersThreadFromTheCurrentState)
{
    ServerRig rig;
    QTcpSocket peer;
    ASSERT_TRUE(connectPeer(peer, rig.port()));
    ASSERT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());

    BeatSnapshot paused = ScriptedState::running();
    paused.paused = true;
    for (const BeatSnapshot& s : {ScriptedState::running(), paused}) {
        // The state is changed before each request, so the reply must reflect the value at request
        // time.
        rig.state.set(s);
        peer.write("t\n");
        const QByteArray reply = statusReply(s);
        EXPECT_EQ(readBytes(peer, reply.size()), reply);
    }
    // The test's own thread was blocked in its reads meanwhile: the window's
    // thread is never needed for a reply.
    EXPECT_FALSE(rig.state.readOnMainThread());
}

TEST(SyncServer, TheThirteenthConnectionIsClosedAtOnceWithoutAByte)
{
    ServerRig rig;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    // MaxSyncConnections peers each get the greeting, filling every place.
    for (int i = 0; i < MaxSyncConnections; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(connectPeer(*peers.back(), rig.port()));
        ASSERT_EQ(readBytes(*peers.back(), SyncGreeting.size()), SyncGreeting.toByteArray());
    }

    QTcpSocket thirteenth;
    ASSERT_TRUE(connectPeer(thirteenth, rig.port()));
    // The thirteenth is accepted by the system and then closed before any greeting is written.
    EXPECT_TRUE(closedByServer(thirteenth));
    EXPECT_EQ(thirteenth.readAll(), QByteArray());

    // The twelve are still served, and a place that frees up is given again.
    peers.front()->write("t\n");
    // The first four bytes of a reply to the running state: the opening quote and the tempo.
    EXPECT_EQ(readBytes(*peers.front(), 4), QByteArray("\"120"));
    peers.back()->abort();
    // Waits until the server has noticed the abort; connecting sooner could still meet a full
    // server and be closed.
    ASSERT_TRUE(waitUntil([&] { return rig.server.connectionCount() == MaxSyncConnections - 1; }));
    QTcpSocket late;
    ASSERT_TRUE(connectPeer(late, rig.port()));
    EXPECT_EQ(readBytes(late, SyncGreeting.size()), SyncGreeting.toByteArray());
}

TEST(SyncServer, ALineOverTheLimitEndsTheConnection)
{
    struct Case
    {
        const char* name;
        QByteArray line;
        bool stays;
    };
    // The limit counts everything before the line feed, CR included: 16383 bytes plus CR stays,
    // 16384 plus CR is closed. A line already past the limit is closed before its line feed
    // arrives.
    const Case cases[] = {
        {"16384 bytes", QByteArray(16384, 'x') + "\n", true},
        {"16383 bytes and CR", QByteArray(16383, 'x') + "\r\n", true},
        {"16385 bytes", QByteArray(16385, 'x') + "\n", false},
        {"16384 bytes and CR", QByteArray(16384, 'x') + "\r\n", false},
        {"16385 bytes, no line feed yet", QByteArray(16385, 'x'), false},
    };
    // One server for all cases; each case uses a fresh peer.
    ServerRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket peer;
        ASSERT_TRUE(connectPeer(peer, rig.port()));
        ASSERT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());
        peer.write(c.line);
        peer.flush();
        // The long line is ignored rather than answered, so the next request's reply is the first
        // bytes after the greeting.
        if (c.stays) {
            peer.write("t\n");
            const QByteArray reply = statusReply(ScriptedState::running());
            EXPECT_EQ(readBytes(peer, reply.size()), reply);
        } else {
            EXPECT_TRUE(closedByServer(peer));
            EXPECT_EQ(peer.readAll(), QByteArray());
        }
    }
}

TEST(SyncServer, APeerThatAsksButNeverReadsIsCutOff)
{
    ServerRig rig;
    QTcpSocket greedy;
    ASSERT_TRUE(connectPeer(greedy, rig.port()));
    // Thirty megabytes of replies asked for, none read.
    const QByteArray requests = QByteArray("t\n").repeated(64 * 1024);
    for (int i = 0; i < 16 && greedy.state() == QAbstractSocket::ConnectedState; ++i) {
        greedy.write(requests);
        greedy.waitForBytesWritten(10000);
    }
    // Only the greedy peer was connected, so a count of zero means it was cut off.
    ASSERT_TRUE(waitUntil([&] { return rig.server.connectionCount() == 0; }));

    // The others are served as before.
    QTcpSocket other;
    ASSERT_TRUE(connectPeer(other, rig.port()));
    other.write("t\n");
    // The new peer reads its greeting and one reply, unaffected by the dropped one.
    const QByteArray expected = SyncGreeting.toByteArray() + statusReply(rig.state.get());
    EXPECT_EQ(readBytes(other, expected.size()), expected);
}

TEST(SyncServer, ASilentConnectionIsClosedAfterTheIdleTimeAndABusyOneStays)
{
    ScriptedState state;
    SyncServer server(state.source(), 0);
    // Short enough that the 3 s of requests below span twice the timeout.
    server.setIdleTimeout(1500ms);
    ASSERT_FALSE(server.listen());

    QTcpSocket silent, busy;
    ASSERT_TRUE(connectPeer(silent, server.serverPort()));
    ASSERT_TRUE(connectPeer(busy, server.serverPort()));
    const QByteArray reply = statusReply(state.get());
    // The busy peer keeps asking for twice the idle time.
    for (int i = 0; i < 30; ++i) {
        busy.write("t\n");
        busy.flush();
        QThread::msleep(100);
    }
    // Every request of the busy peer was answered, so its steady requests kept it from timing out.
    EXPECT_EQ(readBytes(busy, SyncGreeting.size() + 30 * reply.size()).size(),
              SyncGreeting.size() + 30 * reply.size());
    EXPECT_EQ(busy.state(), QAbstractSocket::ConnectedState);
    // The silent peer still got its greeting before being closed; sending the greeting does not
    // keep a connection alive.
    EXPECT_EQ(readBytes(silent, SyncGreeting.size()), SyncGreeting.toByteArray());
    EXPECT_TRUE(closedByServer(silent));
    EXPECT_EQ(silent.readAll(), QByteArray());
}

TEST(SyncServer, APortInUseGivesTheBindErrorAndHarmsNoOne)
{
    ServerRig first;
    ScriptedState state;
    // Asks for the first server's actual port so the bind must fail.
    SyncServer second(state.source(), first.port());
    // The error text matches the system's address-in-use text. The failed server does not listen,
    // and the first keeps serving.
    EXPECT_EQ(second.listen(), addressInUseText());
    EXPECT_FALSE(second.isListening());

    QTcpSocket peer;
    ASSERT_TRUE(connectPeer(peer, first.port()));
    EXPECT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());
}

TEST(SyncServer, CloseEndsEveryConnectionAndListensNoMore)
{
    ServerRig rig;
    const quint16 port = rig.port();
    QTcpSocket a, b;
    ASSERT_TRUE(connectPeer(a, port));
    ASSERT_TRUE(connectPeer(b, port));
    ASSERT_EQ(readBytes(a, SyncGreeting.size()), SyncGreeting.toByteArray());
    ASSERT_EQ(readBytes(b, SyncGreeting.size()), SyncGreeting.toByteArray());

    // Close drops every connection at once, so the count is already 0 on return.
    rig.server.close();
    EXPECT_FALSE(rig.server.isListening());
    EXPECT_EQ(rig.server.connectionCount(), 0);
    EXPECT_TRUE(closedByServer(a));
    EXPECT_TRUE(closedByServer(b));
    QTcpSocket refused;
    refused.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Nothing listens on the old port any more, so the connect must fail within 10 s.
    EXPECT_FALSE(refused.waitForConnected(10000));

    // And it listens again when asked.
    ASSERT_FALSE(rig.server.listen());
    QTcpSocket again;
    // Listening again asks for port 0 anew and may get a different port, so the new serverPort()
    // is used rather than the saved one.
    ASSERT_TRUE(connectPeer(again, rig.server.serverPort()));
    EXPECT_EQ(readBytes(again, SyncGreeting.size()), SyncGreeting.toByteArray());
}

TEST(SyncServer, IPv6PeersAreServedWhereTheSystemHasIt)
{
    ServerRig rig;
    QTcpServer probe;
    // A throwaway listener probes whether this system has an IPv6 loopback at all.
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback here";
    probe.close();
    QTcpSocket peer;
    // Connects over ::1 to the port the rig listens on, so that port must accept IPv6 peers.
    peer.connectToHost(QHostAddress::LocalHostIPv6, rig.port());
    ASSERT_TRUE(peer.waitForConnected(10000));
    EXPECT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());
}

// Twelve peers asking as fast as they can while the state changes as fast as it
// can: every peer gets one reply per request, in order, each built from one
// state as it was published (never fields of two states).
TEST(SyncServer, UnderLoadEveryReplyIsOneWholeStateForItsOwnRequest)
{
    // Guards `published`; the writer thread and the server's source both take it.
    QMutex mutex;
    int published = 0;
    // Builds a whole state from one number: tempo 20 to 240, beats in the bar and beat unit 1 to
    // 32, and the number itself as bar and lyric. Any reply can be rebuilt from its lyric.
    const auto stateNumber = [](int n) {
        BeatSnapshot s;
        s.tempo = 20 + n % 221;
        s.beatsInBar = n % 32 + 1;
        s.beatUnit = (n / 32) % 32 + 1;
        s.barText = QString::number(n);
        s.beatText = QString::number(n % s.beatsInBar + 1);
        s.playing = true;
        s.msSinceBeat = n % 1000;
        s.lyric = QString::number(n);
        return s;
    };
    SyncServer server(
        [&] {
            // The source reads under the lock, so each reply is built from one published number.
            QMutexLocker lock(&mutex);
            return stateNumber(published);
        },
        0);
    ASSERT_FALSE(server.listen());

    std::atomic<bool> stop{false};
    // Bumps the state as fast as the lock allows until the test ends.
    std::thread writer([&] {
        while (!stop) {
            QMutexLocker lock(&mutex);
            ++published;
        }
    });

    constexpr int Requests = 300;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < MaxSyncConnections; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(connectPeer(*peers.back(), server.serverPort()));
    }
    // All 300 requests per peer are sent before any reply is read, so replies pile up in the
    // sockets.
    for (int round = 0; round < Requests; ++round)
        for (auto& peer : peers) {
            peer->write("t\n");
            peer->flush();
        }

    for (auto& peer : peers) {
        ASSERT_EQ(readBytes(*peer, SyncGreeting.size()), SyncGreeting.toByteArray());
        int previous = -1;
        for (int i = 0; i < Requests; ++i) {
            QByteArray reply;
            // Reads a byte at a time up to CR LF so that one reply never takes bytes of the next.
            // The lyric is a plain number, so it holds no CR LF.
            while (!reply.endsWith("\r\n")) {
                if (peer->bytesAvailable() == 0 && !peer->waitForReadyRead(10000)) break;
                reply += peer->read(1);
            }
            const SyncReading r = ProcessSync(reply);
            // A complete reply parses to all its fields with the lyric last.
            ASSERT_EQ(r.fields.size(), SyncFieldCount) << reply.constData();
            const int n = r.fields.back().lyric.toInt();
            // The whole reply must equal the one built from the lyric's number, so no field came
            // from a different state.
            EXPECT_EQ(reply, statusReply(stateNumber(n)));
            // Numbers never go down along one peer's replies, so its requests were answered in
            // order.
            EXPECT_GE(n, previous);
            previous = n;
        }
    }
    // Stops the writer only after every reply is read, so the state kept changing throughout.
    stop = true;
    writer.join();
}
