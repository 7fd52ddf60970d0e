#pragma once

#include "MidiOutput.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace velmora {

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

protected:
    bool openDevice() override;
    OutputFault openFault() const override;
    void sendMessage(std::span<const std::uint8_t> message) override;

private:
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

    // The retry worker: started by the first failed attempt, ended by the
    // destructor.
    std::thread m_retry;
    std::mutex m_retryMutex;
    std::condition_variable m_retryWake;
    bool m_quit = false;
};

} // namespace velmora
