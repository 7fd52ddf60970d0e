#pragma once

#include "MidiOutput.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace velmora {

class SynthRenderer;

// The built-in synthesizer: FluidSynth with a General MIDI soundfont found on
// the system. The synth, its soundfont and its audio output are created at the
// first open and then kept for the life of the output, because the generator
// opens and closes its device around every beat and a soundfont load takes far
// longer than a beat may.
//
// Live mode sounds through FluidSynth's default audio driver. Where no
// soundfont or no audio output can be had, open() fails and the beats are
// silent. An audio output that could not be opened (no sound card, the sound
// server not up yet) is tried again by a worker thread of its own every 30 s,
// so no beat and no lock ever waits for a failing driver; the beat is heard
// again from the first open after a retry succeeded. Offline mode creates no
// audio driver; render() pulls the sound into memory instead (tests, tools).
//
// Timed messages (the stream player tells when each one was due) land on the
// synthesizer's own timeline at exactly that time plus a short lead, on their
// own sample (SynthRenderer), whatever the sending thread's lateness was up
// to the lead: the audio driver calls back into Velmora to render, and the
// timeline follows the driver's clock. Untimed messages sound as soon as
// possible. A driver that cannot call back (FluidSynth's file driver) renders
// by itself, and then every message is applied at once, at FluidSynth's next
// block.
//
// FluidSynth's own error messages go to the application's log, each distinct
// message once.
class FluidSynthOutput : public MidiOutput
{
public:
    enum class Mode
    {
        Live,
        Offline
    };

    // An empty soundFont means: search with findSoundFont() at the first open.
    explicit FluidSynthOutput(Mode mode = Mode::Live, QString soundFont = {});
    ~FluidSynthOutput() override;

    QString name() const override;

    // The folders and files searched, in order: every .sf2/.sf3 beside the
    // executable (and in its "soundfonts" folder), then the usual system places.
    static QStringList soundFontCandidates();
    // The first candidate that exists, or an empty string.
    static QString findSoundFont();

    QString soundFont() const { return m_soundFont; }
    double sampleRate() const;

    // Offline mode: synthesises the next left.size() frames (left and right of
    // the same size). False when the synth could not be created.
    bool render(std::span<float> left, std::span<float> right);

    // How far after its time a timed message sounds in live mode, at least:
    // room for the sending thread to be late and for the driver's period.
    static constexpr std::chrono::milliseconds TimelineLead{10};

    // Offline mode: the first frame render() gives out is at `start` on the
    // steady clock, and a message due at t lands at t + lead. Until this is
    // called, the timeline starts when the synth is created, without lead.
    void setTimeline(TimePoint start, std::chrono::nanoseconds lead);

protected:
    bool openDevice() override;
    OutputFault openFault() const override;
    void sendMessage(std::span<const std::uint8_t> message) override;
    void sendMessageAt(std::span<const std::uint8_t> message, TimePoint due) override;

private:
    static int renderAudio(void* self, int frames, int effectCount, float* effects[],
                           int outputCount, float* outputs[]);
    void followAudioClock(int frames);
    bool createSynth();
    // Tries the audio drivers once; the driver, or null.
    _fluid_audio_driver_t* openAudioDriver();
    void retryAudioDriver();

    Mode m_mode;
    QString m_soundFont;
    bool m_synthFailed = false;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    std::atomic<_fluid_audio_driver_t*> m_driver{nullptr};

    // The timeline: where frame 0 of the rendered output lies on the steady
    // clock (nanoseconds; unknown until the first render), and the lead.
    std::unique_ptr<SynthRenderer> m_renderer;
    std::atomic<bool> m_rendersTimeline{false}; // the renderer is the one rendering
    static constexpr std::int64_t UnknownStart = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> m_timelineStart{UnknownStart};
    std::atomic<double> m_leadFrames{0};
    // The audio driver's thread only: the earliest start seen in this and the
    // last window of a few seconds (a late callback must not move the timeline).
    std::int64_t m_windowBegin = 0;
    std::int64_t m_windowEarliest = 0;
    std::int64_t m_lastWindowEarliest = 0;

    // The retry worker: started by the first failed attempt, ended by the
    // destructor.
    std::thread m_retry;
    std::mutex m_retryMutex;
    std::condition_variable m_retryWake;
    bool m_quit = false;
};

} // namespace velmora
