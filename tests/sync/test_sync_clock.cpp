#include "BeatClock.h"
#include "ManualTicks.h"
#include "SyncDoubles.h"
#include "SyncServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::testing;

namespace {

struct SilentVoice : BeatVoice
{
    void Stop() override {}
    void SetVolume(int) override {}
    bool Play() override { return true; }
    void SetDuration(quint32) override {}
    void SetInstrument(int) override {}
};

} // namespace

// Twelve peers poll a server over the real clock while the clock ticks as fast as
// it can: the counter in the replies never goes back (a bar line that published
// the new beat with the old bar first would show as a step back).
TEST(SyncServerOverTheClock, RepliesUnderLoadNeverShowATornCounter)
{
    ManualTicks ticks;
    SilentVoice voice;
    BeatClock clock(ticks, voice, BeatSound{70, 30, 130});
    clock.SetUp(2); // a bar line every second beat
    SyncServer server([&] { return clock.Snapshot(); }, 0);
    ASSERT_FALSE(server.listen());
    const quint16 port = server.serverPort();
    clock.PlayLabelClick();

    constexpr int Replies = 200000;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, replies{0}, failedPeers{0};
    std::vector<std::thread> peers;
    for (int p = 0; p < MaxSyncConnections; ++p)
        peers.emplace_back([&] {
            QTcpSocket s;
            if (!connectPeer(s, port) ||
                readBytes(s, SyncGreeting.size()).size() != SyncGreeting.size()) {
                ++failedPeers;
                return;
            }
            long long previous = -1;
            while (!stop) {
                s.write("t\n");
                s.flush();
                QByteArray reply;
                while (!reply.endsWith("\r\n")) {
                    if (s.bytesAvailable() == 0 && !s.waitForReadyRead(10000)) {
                        ++failedPeers;
                        return;
                    }
                    reply += s.read(1);
                }
                const SyncReading r = ProcessSync(reply);
                const int bar = r.fields[int(SyncField::Bar)].number;
                const int beat = r.fields[int(SyncField::Beat)].number;
                const long long position = (long long)(bar + 1) * 2 + beat;
                if (position < previous) ++torn;
                previous = position;
                ++replies;
            }
        });
    while (replies < Replies && failedPeers == 0)
        clock.TimerTimer();
    stop = true;
    for (std::thread& t : peers)
        t.join();
    EXPECT_EQ(failedPeers.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "in " << replies.load() << " replies";
}

// What a peer reads from a server over the real clock as it starts, plays its
// count-in bar, crosses the first bar line, pauses and stops.
TEST(SyncServerOverTheClock, RepliesFollowTheClocksStates)
{
    ManualTicks ticks;
    SilentVoice voice;
    BeatClock clock(ticks, voice, BeatSound{70, 30, 130});
    clock.SetTempo(120);
    SyncServer server([&] { return clock.Snapshot(); }, 0);
    ASSERT_FALSE(server.listen());
    QTcpSocket peer;
    ASSERT_TRUE(connectPeer(peer, server.serverPort()));
    ASSERT_EQ(readBytes(peer, SyncGreeting.size()), SyncGreeting.toByteArray());
    const auto ask = [&] {
        peer.write("t\n");
        peer.flush();
        QByteArray reply;
        while (!reply.endsWith("\r\n") &&
               (peer.bytesAvailable() > 0 || peer.waitForReadyRead(10000)))
            reply += peer.read(1);
        // Field 7 of a running clock is whatever the stopwatch says: shown as "ms".
        QList<QByteArray> fields = reply.split(';');
        if (fields.size() > 6 && fields[5] == "1") fields[6] = "ms";
        return fields.join(';');
    };

    struct Step
    {
        const char* name;
        std::function<void()> act;
        QByteArray reply;
    };
    const Step steps[] = {
        {"stopped", [] {}, "\"120;4;4;-1;1;0;100;;\"\r\n"},
        {"the opening beat",
         [&] {
             clock.PlayLabelClick();
             clock.TimerTimer();
             clock.TimerTimer();
         },
         "\"120;4;4;-1;1;1;ms;;\"\r\n"},
        {"the count-in bar's last beat",
         [&] {
             while (clock.beatText() != "4")
                 clock.TimerTimer();
         },
         "\"120;4;4;-1;4;1;ms;;\"\r\n"},
        {"the first bar line",
         [&] {
             while (clock.beatText() != "1")
                 clock.TimerTimer();
         },
         "\"120;4;4;0;1;1;ms;;\"\r\n"},
        {"paused", [&] { clock.PauseLabelClick(); }, "\"120;4;4;0;1;0;100;;\"\r\n"},
        {"resumed", [&] { clock.PauseLabelClick(); }, "\"120;4;4;0;1;1;ms;;\"\r\n"},
        {"stopped again", [&] { clock.StopLabelClick(); }, "\"120;4;4;-1;1;0;100;;\"\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(ask(), step.reply);
    }
}
