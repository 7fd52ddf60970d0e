#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

struct _fluid_synth_t;

namespace velmora {

// Renders a FluidSynth synthesizer with every message placed on the exact
// output frame it is due at.
//
// FluidSynth works in blocks of 64 frames and applies a message at the start
// of the block it renders next, so on its own a note starts up to 63 frames
// (1.45 ms at 44.1 kHz) away from its time, and where exactly depends on when
// the sending thread ran. Here every message carries its frame, and the synth's
// output reaches the caller through a delay of 0..63 frames that is chosen
// afresh for each note-on: the note starts at the start of a block, and the
// delay moves that block onto the note's own frame. The delay changes just
// before the note, crossfading what sounds then (the tail of the last beat),
// never inside a note's attack. Messages for frames already rendered, and
// untimed ones, are applied as soon as possible; messages keep the order they
// were given in.
//
// schedule() may be called from any thread; render() from one thread at a time
// (the audio driver's, or the caller's offline).
class SynthRenderer
{
public:
    static constexpr int BlockFrames = 64;     // FluidSynth's own block
    static constexpr int CrossfadeFrames = 32; // where the delay changes

    explicit SynthRenderer(_fluid_synth_t* synth);

    // A short message (status and one or two data bytes) at output frame
    // `frame` (rounded to the nearest); nothing means as soon as possible.
    void schedule(std::span<const std::uint8_t> message, std::optional<double> frame);

    // The next left.size() frames of output (right of the same size).
    void render(std::span<float> left, std::span<float> right);

    // Output frames rendered so far.
    std::int64_t framesRendered() const { return m_outputFrames.load(std::memory_order_acquire); }

    // One short MIDI message straight to the synth, now.
    static void applyMessage(_fluid_synth_t* synth, std::span<const std::uint8_t> message);

private:
    struct Message
    {
        std::uint8_t bytes[3]{};
        std::uint8_t size = 0;
        std::int64_t frame = 0;
        std::int64_t block = 0; // the synth block it is applied before
    };
    // From `at` on, the output reads the synth `delay` frames back; the frames
    // from `fadeFrom` to `at` blend the old delay into the new one.
    struct DelayChange
    {
        std::int64_t fadeFrom = 0;
        std::int64_t at = 0;
        int delay = 0;
    };

    void takeIncoming();
    void plan(Message message);
    void renderBlock();
    float synthSample(const std::vector<float>& ring, std::int64_t frame) const;
    static void apply(_fluid_synth_t* synth, const Message& message);

    _fluid_synth_t* m_synth;

    std::mutex m_incomingMutex;
    std::vector<Message> m_incoming;
    std::int64_t m_lastFrame = 0; // messages keep their order: frames never go back

    // The rendering thread's own state.
    std::deque<Message> m_pending; // planned, not yet applied, in order
    std::deque<DelayChange> m_changes;
    int m_delay = 0;                // the delay in force at the output frontier
    int m_plannedDelay = 0;         // the delay after the last planned change
    std::int64_t m_lastOnset = -1;  // frame of the last note placed exactly
    std::int64_t m_synthFrames = 0; // synth frames rendered (whole blocks)
    std::int64_t m_outputFrame = 0; // the next output frame
    std::vector<float> m_left;      // the synth's recent output, a ring
    std::vector<float> m_right;
    std::atomic<std::int64_t> m_outputFrames{0};
};

} // namespace velmora
