#pragma once

#include "BeatScheduler.h"
#include "SyncProtocol.h"
#include "SyncTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmora::testing {

// Mirrors what a clock and display would show, and logs every call in order.
class RecordingTarget : public SyncTarget
{
public:
    int tempo = 120;
    int up = 4;
    int down = 4;
    QString bar = QStringLiteral("-1");
    QString beat = QStringLiteral("1");
    int tickCount = -1;
    int lastDrawnTick = -1;
    QString lyricText;
    QStringList calls;
    int alignCounter = 0;
    // Beats as sounded: the beat number shown, "!" for a bar beat (beat "1").
    QStringList beats;
    // With a clock: when each beat sounded, and the counter it sounded with.
    std::function<double()> clock;
    QList<double> beatTimes;
    QStringList beatCounters;
    std::function<void(const QString&)> onSetLyric;

    int Tempo() const override { return tempo; }
    void SetTempo(int t) override
    {
        tempo = std::clamp(t, 20, 240);
        calls << QStringLiteral("tempo %1").arg(t);
    }
    int Up() const override { return up; }
    int Down() const override { return down; }
    void setTimeSignature(int beats, int unit) override
    {
        up = std::clamp(beats, 1, 32);
        down = std::clamp(unit, 1, 32);
        calls << QStringLiteral("signature %1/%2").arg(beats).arg(unit);
    }
    QString barText() const override { return bar; }
    QString beatText() const override { return beat; }
    void setCounter(const QString& b, const QString& bt) override
    {
        bar = b;
        beat = bt;
        calls << QStringLiteral("counter %1.%2").arg(b, bt);
    }
    void PlayBeat() override
    {
        beats << (beat == QLatin1String("1") ? QStringLiteral("!1") : beat);
        calls << QStringLiteral("beat after tick %1").arg(tickCount);
        beatCounters << bar + "." + beat;
        if (clock) beatTimes << clock();
    }
    void setTickCount(int tick) override
    {
        tickCount = tick;
        calls << QStringLiteral("tick %1").arg(tick);
    }
    void DrawRadar(int frame) override
    {
        lastDrawnTick = frame; // as the display does
        calls << QStringLiteral("frame %1").arg(frame);
    }
    int LastDrawnTick() const override { return lastDrawnTick; }
    void setLastDrawnTick(int tick) override { lastDrawnTick = tick; }
    QString lyric() const override { return lyricText; }
    void setLyric(const QString& text) override
    {
        lyricText = text;
        calls << QStringLiteral("lyric %1").arg(text);
        if (onSetLyric) onSetLyric(text);
    }
    void AutoSizeLyrics() override { calls << QStringLiteral("fit lyric"); }
    void AlignCounter() override
    {
        ++alignCounter;
        calls << QStringLiteral("align");
    }
};

// A clock the test moves: a deadline falls when the clock passes it, and its
// call runs then, with the clock reading the deadline.
class ManualScheduler : public BeatScheduler
{
public:
    double now = 0;
    std::optional<double> deadline;

    double nowMs() const override { return now; }
    void scheduleAt(double deadlineMs, std::function<void()> due) override
    {
        deadline = deadlineMs;
        m_due = std::move(due);
    }
    void cancel() override
    {
        deadline.reset();
        m_due = nullptr;
    }
    void advanceTo(double ms)
    {
        while (deadline && *deadline <= ms) {
            now = std::max(now, *deadline);
            const std::function<void()> due = std::move(m_due);
            deadline.reset();
            m_due = nullptr;
            due();
        }
        now = std::max(now, ms);
    }

private:
    std::function<void()> m_due;
};

// A beat state the test sets while a server reads it from its own thread.
class ScriptedState
{
public:
    explicit ScriptedState(BeatSnapshot initial = running()) : m_state(std::move(initial)) {}

    static BeatSnapshot running()
    {
        BeatSnapshot s;
        s.tempo = 120;
        s.barText = QStringLiteral("3");
        s.beatText = QStringLiteral("2");
        s.lyric = QStringLiteral("Hello");
        s.playing = true;
        s.msSinceBeat = 250;
        return s;
    }

    void set(const BeatSnapshot& s)
    {
        QMutexLocker lock(&m_mutex);
        m_state = s;
    }
    BeatSnapshot get()
    {
        QMutexLocker lock(&m_mutex);
        ++m_reads;
        m_readerIsMainThread = m_readerIsMainThread || QThread::currentThread() == qApp->thread();
        return m_state;
    }
    int reads()
    {
        QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    bool readOnMainThread()
    {
        QMutexLocker lock(&m_mutex);
        return m_readerIsMainThread;
    }
    std::function<BeatSnapshot()> source()
    {
        return [this] { return get(); };
    }

private:
    QMutex m_mutex;
    BeatSnapshot m_state;
    int m_reads = 0;
    bool m_readerIsMainThread = false;
};

// Runs the event loop until the condition holds; false after a generous limit,
// which only a broken program reaches.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// A peer of the server, on blocking calls: the server runs on a thread of its own.
inline bool connectPeer(QTcpSocket& peer, quint16 port)
{
    peer.connectToHost(QStringLiteral("127.0.0.1"), port);
    return peer.waitForConnected(10000);
}

// Reads until `bytes` have arrived or the peer is closed; returns what arrived.
inline QByteArray readBytes(QTcpSocket& peer, qsizetype bytes)
{
    QByteArray got;
    while (got.size() < bytes) {
        if (peer.bytesAvailable() == 0 && !peer.waitForReadyRead(10000)) break;
        got += peer.read(bytes - got.size());
    }
    return got;
}

// Waits for the server to end the connection; true when it did.
inline bool closedByServer(QTcpSocket& peer)
{
    if (peer.state() == QAbstractSocket::UnconnectedState) return true;
    // Reading on returns false once the server has closed its end.
    while (peer.waitForReadyRead(10000))
        peer.readAll();
    return peer.state() == QAbstractSocket::UnconnectedState;
}

} // namespace velmora::testing
