#pragma once

#include "BeatClock.h"

#include <QString>

#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

namespace velmora::testing {

// The shown part of a beat state as one comparable text.
inline std::string shownState(int tempo, int up, int down, const QString& bar, const QString& beat,
                              const QString& lyric, bool playing, bool paused)
{
    return QStringLiteral("%1 %2/%3 %4.%5 [%6] %7%8")
        .arg(tempo)
        .arg(up)
        .arg(down)
        .arg(bar, beat, lyric)
        .arg(playing ? "P" : "-")
        .arg(paused ? "z" : "-")
        .toStdString();
}

inline std::string shownState(const BeatSnapshot& s)
{
    return shownState(s.tempo, s.beatsInBar, s.beatUnit, s.barText, s.beatText, s.lyric, s.playing,
                      s.paused);
}

inline std::string shownState(const BeatClock& c)
{
    return shownState(c.Tempo(), c.Up(), c.Down(), c.barText(), c.beatText(), c.lyric(),
                      c.Playing(), c.Paused());
}

// A thread that reads the clock's published state as fast as it can, the way
// the sync server's connection threads do, and keeps every distinct reading.
class SnapshotReader
{
public:
    explicit SnapshotReader(const BeatClock& clock)
        : m_thread([this, &clock] {
              while (!m_stop.load(std::memory_order_relaxed)) {
                  m_seen.insert(shownState(clock.Snapshot()));
                  ++m_reads;
              }
          })
    {
    }
    ~SnapshotReader() { finish(); }

    // Stops the thread; afterwards seen() may be read.
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    const std::unordered_set<std::string>& seen() const { return m_seen; }
    long reads() const { return m_reads; }

private:
    std::atomic<bool> m_stop{false};
    std::unordered_set<std::string> m_seen;
    long m_reads = 0;
    std::thread m_thread;
};

} // namespace velmora::testing
