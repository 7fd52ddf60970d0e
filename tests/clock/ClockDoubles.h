#pragma once

#include "BeatClock.h"
#include "BeatVoice.h"
#include "ManualTicks.h"
#include "TickSource.h"
#include "TimerSchedule.h"

#include <algorithm>
#include <vector>

namespace velmora::testing {

// Virtual time: sleeping jumps to the deadline plus a fixed oversleep, and every
// reading of the clock costs a little, so busy polling still moves forward.
class FakeClock : public MonotonicClock
{
public:
    double now = 1000.0;
    double oversleep = 0.15;
    double readCost = 0.001;
    int sleeps = 0;
    double lastSleepLength = 0;

    double nowMs() const override
    {
        auto* self = const_cast<FakeClock*>(this);
        self->now += readCost;
        return now;
    }
    void sleepUntilMs(double deadline) override
    {
        ++sleeps;
        const double wake = std::max(now, deadline + oversleep);
        lastSleepLength = wake - now;
        now = wake;
    }
};

// Records the beats a keeper sounds, with the (virtual) time it asked.
class RecordingBeats : public TimedBeats
{
public:
    struct Sounded
    {
        bool barBeat;
        double atMs;   // the time the beat was asked for
        double whenMs; // the time it was asked
    };
    const FakeClock* clock = nullptr;
    std::vector<Sounded> sounded;
    int barVolume = -1;
    int beatVolume = -1;

    void prepareBeats(int bar, int beat) override
    {
        barVolume = bar;
        beatVolume = beat;
    }
    void soundBeatAt(bool barBeat, double atMs) override
    {
        sounded.push_back({barBeat, atMs, clock ? clock->now : atMs});
    }
    int released = 0;
    void releaseBeats() override { ++released; }
};

// Records what the clock asks of the note generator.
class RecordingVoice : public BeatVoice
{
public:
    struct Note
    {
        int tick;
        int volume;
        int instrument;
    };
    int tick = -1; // set by the test before each tick, to stamp the notes
    int volume = 100;
    int instrument = 0;
    unsigned duration = 0;
    int stops = 0;
    std::vector<Note> notes;

    void Stop() override { ++stops; }
    void SetVolume(int v) override { volume = v; }
    bool Play() override
    {
        notes.push_back({tick, volume, instrument});
        return true;
    }
    void SetDuration(quint32 ticks) override { duration = ticks; }
    void SetInstrument(int i) override { instrument = i; }
};

// Counts what the clock tells through its signals.
struct ClockSignals
{
    std::vector<int> frames;
    int instructionsDue = 0;
    int alignCounter = 0;
    int blank = 0;
    int stopped = 0;
    int syncRequests = 0;

    explicit ClockSignals(BeatClock& clock)
    {
        QObject::connect(&clock, &BeatClock::frameDue, [this](int f) { frames.push_back(f); });
        QObject::connect(&clock, &BeatClock::instructionsDue, [this] { ++instructionsDue; });
        QObject::connect(&clock, &BeatClock::counterAlignDue, [this] { ++alignCounter; });
        QObject::connect(&clock, &BeatClock::displayBlanked, [this] { ++blank; });
        QObject::connect(&clock, &BeatClock::stopped, [this] { ++stopped; });
        QObject::connect(&clock, &BeatClock::syncRequestDue, [this] { ++syncRequests; });
    }
};

// The beat's sound the settings give by default: bar beats 70, beats 30, Side Stick.
inline constexpr BeatSound DefaultSound{70, 30, 130};

// A clock wired to the doubles.
struct ClockRig
{
    ManualTicks ticks;
    RecordingVoice voice;
    BeatClock clock{ticks, voice, DefaultSound};
    ClockSignals seen{clock};

    // Runs n timer ticks while the timer is enabled, stamping notes with the tick.
    void run(int n)
    {
        for (int i = 0; i < n && ticks.enabled; ++i) {
            voice.tick = clock.TickCount() + 1;
            clock.TimerTimer();
        }
    }
    QString counter() const { return clock.barText() + "." + clock.beatText(); }
};

} // namespace velmora::testing
