#include "BeatEngine.h"
#include "FluidSynthOutput.h"
#include "LiveSettings.h"
#include "MidiSystem.h"
#include "TempoMath.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using namespace velmora;

namespace {

float level(const std::vector<float>& l, const std::vector<float>& r, std::size_t f)
{
    return std::max(std::fabs(l[f]), std::fabs(r[f]));
}

} // namespace

// The window thread is held up through the whole count-in bar and the first
// beat of bar 0, as by a long repaint or a file read. The beats sound all the
// same, from the thread that keeps time, and the built-in synthesizer puts
// each click on its own sample: rendered afterwards, the four clicks of the bar
// that ends with the first beat of bar 0 start the same distance after their
// ticks' deadlines, to the sample, and the bar beats are the loud ones. (The
// opening beat, the synthesizer's very first note, rises a few frames more
// slowly: it only has to start within a block.) When the window thread is free
// again the count catches up with the grid at once.
TEST(BeatEngine, BeatsPlayedWhileTheWindowIsStalledLandOnTheirSamples)
{
    const QString soundFont = FluidSynthOutput::findSoundFont();
    if (soundFont.isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont found (Debian: timgm6mb-soundfont)";
    auto output = std::make_unique<FluidSynthOutput>(FluidSynthOutput::Mode::Offline, soundFont);
    FluidSynthOutput* synth = output.get();
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    outputs.push_back(std::move(output));
    MidiSystem system(std::move(outputs));
    LiveSettings settings;
    BeatEngine engine(system, settings);
    BeatClock& clock = engine.clock();
    clock.setApplicationActive(true);
    clock.setBeatSound({70, 30, 130}); // side stick

    // The grid, as the timer's worker sees it.
    std::mutex mutex;
    std::map<std::int64_t, double> deadlines;
    const auto keep = engine.Timer().OnDeadline;
    engine.Timer().OnDeadline = [&](const TickDue& due) {
        {
            std::lock_guard lock(mutex);
            for (std::int64_t t = due.index - due.missed; t <= due.index; ++t)
                deadlines[t] = due.deadlineMs - double(due.index - t) * due.periodMs;
        }
        keep(due);
    };

    const auto origin = std::chrono::steady_clock::now();
    synth->setTimeline(origin, {});
    clock.SetTempo(240);
    clock.PlayLabelClick();
    // Ticks 1, 11, 23, 35 and 47 carry the beats, 47 × 20.8 ms after the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(1150));
    EXPECT_EQ(clock.TickCount(), -1) << "the window thread was held up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.TickCount() >= 50; }, 5000));
    {
        std::lock_guard lock(mutex);
        // The count catches up on the grid: no tick of it is lost.
        EXPECT_GE(deadlines.rbegin()->first, std::int64_t(clock.TickCount()));
    }
    clock.StopLabelClick();

    std::map<std::int64_t, double> grid;
    {
        std::lock_guard lock(mutex);
        grid = deadlines;
    }
    const double rate = synth->sampleRate();
    const double originMs =
        std::chrono::duration<double, std::milli>(origin.time_since_epoch()).count();
    const auto frameOf = [&](std::int64_t tick) {
        return std::size_t(std::llround((grid.at(tick) - originMs) * rate / 1000.0));
    };
    const std::size_t total = frameOf(47) + std::size_t(0.3 * rate);
    std::vector<float> left(total), right(total);
    ASSERT_TRUE(synth->render(left, right));

    const std::int64_t beatTicks[] = {1, 11, 23, 35, 47};
    std::vector<long> offsets;
    std::vector<float> peaks;
    for (const std::int64_t tick : beatTicks) {
        const std::size_t frame = frameOf(tick);
        float peak = 0;
        for (std::size_t f = frame; f < frame + 2000; ++f)
            peak = std::max(peak, level(left, right, f));
        ASSERT_GT(peak, 0.01f) << "the beat of tick " << tick << " is missing";
        std::size_t onset = frame - 300;
        while (level(left, right, onset) < 0.1f * peak)
            ++onset;
        offsets.push_back(long(onset) - long(frame));
        peaks.push_back(peak);
    }
    EXPECT_GE(offsets[0], 0);
    EXPECT_LT(offsets[0], 64) << "the opening click starts within a block of its deadline";
    EXPECT_GE(offsets[1], 0);
    EXPECT_LT(offsets[1], 64);
    // Under a sanitizer's instrumentation the stream's worker may send a note
    // a fraction of a millisecond after its time, and the synthesizer places a
    // late note as soon as it can: the sample is checked in normal builds only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long Frames = 64;
#else
    constexpr long Frames = 1;
#endif
    for (std::size_t b = 2; b < offsets.size(); ++b)
        EXPECT_NEAR(offsets[b], offsets[1], Frames) << "beat of tick " << beatTicks[b];
    // The opening beat and the one that opens bar 0 are bar beats.
    for (const std::size_t b : {1u, 2u, 3u}) {
        EXPECT_GT(peaks[0], 1.5f * peaks[b]);
        EXPECT_GT(peaks[4], 1.5f * peaks[b]);
    }
}
