/*
 * Gives the note generator a second output, the lane, on which beats can start from any thread at
 * a steady-clock deadline. prepareBeats builds the bar and beat buffers on the user-interface
 * thread, and soundBeatAt hands a copy of one to the lane. A mutex guards only the two shared
 * buffer pointers. laneReady keeps the lane on the generator's current device, follows the owner
 * rule and spaces failed opens one second apart, reporting each real attempt to the optional
 * status.
 */
#include "TimedGeneratorVoice.h"

#include "MidiGen.h"
#include "MidiSystem.h"
#include "SoundStatus.h"

namespace velmora {

namespace {

// Ticks per quarter note of the generator's streams: 10 ms ticks.
constexpr int TimeDivision = 50;
// A device that cannot be opened is tried again at most this often, not on
// every tick.
constexpr auto OpenRetryInterval = std::chrono::seconds(1);

} // namespace

TimedGeneratorVoice::TimedGeneratorVoice(TMidiGen& generator, MidiSystem& system)
    : m_generator(generator), m_system(system), m_lane(system)
{
}

std::chrono::steady_clock::time_point TimedGeneratorVoice::steadyTime(double ms)
{
    // The milliseconds count from steady_clock's epoch; duration_cast drops any part finer than
    // the clock's own tick.
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::milli>(ms)));
}

void TimedGeneratorVoice::Stop()
{
    m_generator.Stop();
    m_lane.stop();
}

void TimedGeneratorVoice::SetVolume(int volume)
{
    m_generator.SetVolume(volume);
}

void TimedGeneratorVoice::SetDuration(quint32 ticks)
{
    m_generator.SetDuration(ticks);
}

void TimedGeneratorVoice::SetInstrument(int instrument)
{
    m_generator.SetInstrument(instrument);
}

// The lane is open on the generator's current device, which this generator
// owns; it follows a change of device.
bool TimedGeneratorVoice::laneReady()
{
    const int device = m_generator.Device();
    if (m_lane.isOpen() && device == m_laneDevice) {
        // An open lane on the right device reports success on every check, not only when it first
        // opens.
        if (m_status) m_status->playFinished(true, OutputFault::None);
        return true;
    }
    if (m_lane.isOpen()) m_lane.close();
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextOpenAttempt) return false;
    // Owner 0 means nobody holds the device; otherwise only the owning generator instance may open
    // it, and this skipped attempt reports nothing.
    if (m_system.owner() != 0 && m_system.owner() != m_generator.instanceNumber()) return false;
    const bool opened = openLane(device);
    if (!opened) m_nextOpenAttempt = now + OpenRetryInterval;
    if (m_status) m_status->playFinished(opened, m_system.fault(device));
    return opened;
}

bool TimedGeneratorVoice::openLane(int device)
{
    if (!m_lane.open(device)) return false;
    m_laneDevice = device;
    m_system.setOwner(m_generator.instanceNumber());
    m_lane.setTimeDivision(TimeDivision);
    return true;
}

MidiStream::Buffer TimedGeneratorVoice::buildNote(int volume) const
{
    GeneratorSettings settings = m_generator.Settings();
    settings.volume = volume;
    // The pitch adds twelve per octave: note 0 in octave 4 gives 48.
    const int note = m_generator.Note() + 12 * m_generator.Octave();
    return std::make_shared<const std::vector<StreamEvent>>(buildStreamBuffer(
        settings, singleNoteRecords(settings, note, m_generator.Duration()), true));
}

bool TimedGeneratorVoice::Play()
{
    // A play asked for now may find the device just freed; no waiting for the
    // retry interval.
    m_nextOpenAttempt = {};
    if (!laneReady()) return false;
    return m_lane.playAt(buildNote(m_generator.Volume()), std::chrono::steady_clock::now());
}

void TimedGeneratorVoice::prepareBeats(int barVolume, int beatVolume)
{
    laneReady();
    const Recipe recipe{m_generator.Settings(), m_generator.Note() + 12 * m_generator.Octave(),
                        m_generator.Duration(), barVolume, beatVolume};
    // An unchanged recipe keeps the built buffers, but laneReady above has still run, so every
    // plan opens or checks the lane.
    if (recipe == m_recipe) return;
    m_recipe = recipe;
    MidiStream::Buffer bar = buildNote(barVolume);
    MidiStream::Buffer beat = buildNote(beatVolume);
    // Both buffers are built before locking, so a beat sounding meanwhile waits only for the two
    // pointer swaps.
    std::lock_guard lock(m_mutex);
    m_barBeat = std::move(bar);
    m_beat = std::move(beat);
}

void TimedGeneratorVoice::releaseBeats()
{
    m_lane.close();
    m_nextOpenAttempt = {};
    // The defaults carry volumes of -1, so the next prepareBeats with real volumes rebuilds both
    // buffers.
    m_recipe = {};
}

void TimedGeneratorVoice::soundBeatAt(bool barBeat, double atMs)
{
    MidiStream::Buffer buffer;
    {
        std::lock_guard lock(m_mutex);
        // The shared pointer is copied under the lock and played outside it; before any
        // prepareBeats it is empty and nothing sounds.
        buffer = barBeat ? m_barBeat : m_beat;
    }
    if (buffer) m_lane.playAt(std::move(buffer), steadyTime(atMs));
}

} // namespace velmora
