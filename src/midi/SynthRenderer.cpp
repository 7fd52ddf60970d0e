#include "SynthRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The synth's recent output: whole blocks, a power of two, far more than the
// delay (under a block) and the rendering ahead (one block) reach.
constexpr std::int64_t RingFrames = 4096;

bool isNoteOn(const std::uint8_t* bytes, int size)
{
    return size == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
}

// The start of the block that holds `frame` (frames before 0 included).
std::int64_t blockOf(std::int64_t frame)
{
    const std::int64_t b = SynthRenderer::BlockFrames;
    return (frame >= 0 ? frame / b : (frame - b + 1) / b) * b;
}

} // namespace

SynthRenderer::SynthRenderer(fluid_synth_t* synth)
    : m_synth(synth), m_left(RingFrames), m_right(RingFrames)
{
}

void SynthRenderer::schedule(std::span<const std::uint8_t> message, std::optional<double> frame)
{
    if (message.empty()) return;
    Message m;
    m.size = std::uint8_t(std::min<std::size_t>(message.size(), 3));
    std::copy_n(message.begin(), m.size, m.bytes);
    std::lock_guard lock(m_incomingMutex);
    const std::int64_t wanted = frame ? std::llround(*frame) : framesRendered();
    m.frame = std::max(wanted, m_lastFrame);
    m_lastFrame = m.frame;
    m_incoming.push_back(m);
}

void SynthRenderer::takeIncoming()
{
    std::vector<Message> arrived;
    {
        std::lock_guard lock(m_incomingMutex);
        arrived.swap(m_incoming);
    }
    for (const Message& m : arrived)
        plan(m);
}

// Decides the block a message is applied before, and for a note-on the delay
// that puts its block on its frame. Called as messages arrive, well before the
// output reaches them when they are on time.
void SynthRenderer::plan(Message m)
{
    if (isNoteOn(m.bytes, m.size)) {
        const int delay = int(m.frame - blockOf(m.frame));
        const std::int64_t block = m.frame - delay;
        // The output switches to the new delay where both read the synth from
        // before the note: at the note itself when the delay shrinks, earlier
        // by the difference when it grows.
        const std::int64_t at = m.frame - std::max(0, delay - m_plannedDelay);
        // The messages due with the note (its controllers and program) go into
        // its block at the latest.
        for (auto it = m_pending.rbegin(); it != m_pending.rend() && it->frame == m.frame; ++it)
            it->block = std::min(it->block, block);
        const bool inTime = block >= m_synthFrames && at >= m_outputFrame && at > m_lastOnset &&
                            (m_pending.empty() || m_pending.back().block <= block);
        if (inTime) {
            if (delay != m_plannedDelay) {
                const std::int64_t fadeFrom =
                    std::max({at - CrossfadeFrames, m_outputFrame, m_lastOnset + 1,
                              m_changes.empty() ? std::int64_t(0) : m_changes.back().at});
                m_changes.push_back({fadeFrom, at, delay});
                m_plannedDelay = delay;
            }
            m.block = block;
            m_lastOnset = m.frame;
            m_pending.push_back(m);
            return;
        }
        // Too late to place exactly: it sounds as soon as it can, like any message.
    }
    m.block = std::max(m_synthFrames, blockOf(m.frame - m_plannedDelay));
    if (!m_pending.empty()) m.block = std::max(m.block, m_pending.back().block);
    m_pending.push_back(m);
}

void SynthRenderer::renderBlock()
{
    while (!m_pending.empty() && m_pending.front().block <= m_synthFrames) {
        apply(m_synth, m_pending.front());
        m_pending.pop_front();
    }
    const int at = int(m_synthFrames & (RingFrames - 1));
    fluid_synth_write_float(m_synth, BlockFrames, m_left.data(), at, 1, m_right.data(), at, 1);
    m_synthFrames += BlockFrames;
}

float SynthRenderer::synthSample(const std::vector<float>& ring, std::int64_t frame) const
{
    return frame < 0 ? 0.0f : ring[std::size_t(frame & (RingFrames - 1))];
}

void SynthRenderer::render(std::span<float> left, std::span<float> right)
{
    takeIncoming();
    const std::size_t frames = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int64_t n = m_outputFrame;
        while (!m_changes.empty() && n >= m_changes.front().at) {
            m_delay = m_changes.front().delay;
            m_changes.pop_front();
        }
        const DelayChange* fading =
            !m_changes.empty() && n >= m_changes.front().fadeFrom ? &m_changes.front() : nullptr;
        const int shortest = fading ? std::min(m_delay, fading->delay) : m_delay;
        while (m_synthFrames <= n - shortest)
            renderBlock();

        float l = synthSample(m_left, n - m_delay);
        float r = synthSample(m_right, n - m_delay);
        if (fading) {
            const float w =
                float(n - fading->fadeFrom + 1) / float(fading->at - fading->fadeFrom + 1);
            l += w * (synthSample(m_left, n - fading->delay) - l);
            r += w * (synthSample(m_right, n - fading->delay) - r);
        }
        left[i] = l;
        right[i] = r;
        ++m_outputFrame;
    }
    m_outputFrames.store(m_outputFrame, std::memory_order_release);
}

void SynthRenderer::apply(fluid_synth_t* synth, const Message& m)
{
    applyMessage(synth, std::span<const std::uint8_t>(m.bytes, m.size));
}

void SynthRenderer::applyMessage(fluid_synth_t* synth, std::span<const std::uint8_t> message)
{
    if (message.empty()) return;
    const int channel = message[0] & 0x0F;
    const int data1 = message.size() > 1 ? message[1] & 0x7F : 0;
    const int data2 = message.size() > 2 ? message[2] & 0x7F : 0;
    switch (message[0] & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        // FluidSynth treats velocity 0 as a note off, as MIDI does.
        fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

} // namespace velmora
