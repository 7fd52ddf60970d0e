#include "FluidSynthOutput.h"

#include "SynthRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <fluidsynth.h>

#include <chrono>
#include <string>
#include <vector>

namespace velmora {

namespace {

// An audio output that could not be opened (no sound card, sound server not
// up yet) is tried again this often.
constexpr auto DriverRetryInterval = std::chrono::seconds(30);

// The audio driver's callbacks come late, never early: the timeline's start is
// the earliest one seen over the last two windows of this length, which also
// follows a sound card whose clock drifts against the steady clock.
constexpr std::int64_t ClockWindowNs = 2'000'000'000;

std::int64_t steadyNs(MidiOutput::TimePoint t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// FluidSynth reports a failing driver on every attempt; the log gets each
// message once. Its log is process-wide and only this output uses FluidSynth.
void logOnce(int level, const char* message, void*)
{
    static std::mutex mutex;
    static QSet<QByteArray> seen;
    std::lock_guard lock(mutex);
    const QByteArray text(message ? message : "");
    if (seen.contains(text)) return;
    seen.insert(text);
    if (level <= FLUID_ERR)
        qWarning("FluidSynth: %s", text.constData());
    else
        qInfo("FluidSynth: %s", text.constData());
}

QStringList soundFontsIn(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& file :
         dir.entryList({QStringLiteral("*.sf2"), QStringLiteral("*.sf3")}, QDir::Files, QDir::Name))
        found << dir.filePath(file);
    return found;
}

} // namespace

FluidSynthOutput::FluidSynthOutput(Mode mode, QString soundFont)
    : m_mode(mode), m_soundFont(std::move(soundFont))
{
}

FluidSynthOutput::~FluidSynthOutput()
{
    {
        std::lock_guard lock(m_retryMutex);
        m_quit = true;
    }
    m_retryWake.notify_all();
    if (m_retry.joinable()) m_retry.join();
    // The driver pulls audio from the synth on its own thread: it goes first.
    if (auto* driver = m_driver.load()) delete_fluid_audio_driver(driver);
    m_renderer.reset();
    if (m_synth) delete_fluid_synth(m_synth);
    if (m_settings) delete_fluid_settings(m_settings);
}

QString FluidSynthOutput::name() const
{
    return QStringLiteral("Built-in synthesizer");
}

QStringList FluidSynthOutput::soundFontCandidates()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        candidates << soundFontsIn(appDir) << soundFontsIn(appDir + QStringLiteral("/soundfonts"));
    }
    // Debian's default-GM.sf2 is the alternative the packages point at; the
    // named ones follow in order of quality, then whatever else is installed.
    const QStringList folders = {
        QStringLiteral("/usr/share/sounds/sf2"), QStringLiteral("/usr/share/soundfonts"),
        QStringLiteral("/usr/share/sounds/sf3"), QStringLiteral("/usr/local/share/soundfonts"),
        QDir::homePath() + QStringLiteral("/.local/share/soundfonts")};
    const QStringList preferred = {QStringLiteral("default-GM.sf2"), QStringLiteral("default.sf2"),
                                   QStringLiteral("FluidR3_GM.sf2"),
                                   QStringLiteral("TimGM6mb.sf2")};
    for (const QString& folder : folders)
        for (const QString& file : preferred)
            candidates << folder + QLatin1Char('/') + file;
    for (const QString& folder : folders)
        candidates << soundFontsIn(folder);
    return candidates;
}

QString FluidSynthOutput::findSoundFont()
{
    for (const QString& candidate : soundFontCandidates()) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable()) return info.absoluteFilePath();
    }
    return {};
}

double FluidSynthOutput::sampleRate() const
{
    double rate = 44100.0;
    if (m_settings) fluid_settings_getnum(m_settings, "synth.sample-rate", &rate);
    return rate;
}

bool FluidSynthOutput::createSynth()
{
    if (m_synth) return true;
    // Every beat changes the program on channel 10 to 127, a drum kit most
    // General MIDI soundfonts lack; FluidSynth then uses the standard kit, as
    // intended, but warns on each beat. Its warnings go nowhere (errors still
    // go to the log once). FluidSynth's log is process-wide, and only this
    // output uses FluidSynth.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_PANIC, logOnce, nullptr);
    fluid_set_log_function(FLUID_ERR, logOnce, nullptr);
    if (m_synthFailed) return false;
    if (m_soundFont.isEmpty()) m_soundFont = findSoundFont();
    if (!m_soundFont.isEmpty()) {
        m_settings = new_fluid_settings();
        if (m_settings) {
            fluid_settings_setint(m_settings, "synth.threadsafe-api", 1);
            // The default gain (0.2) leaves room for a full orchestra; one
            // click at a time is far from clipping at 1.0, and at 0.2 a
            // quiet beat of the side stick sits near -40 dBFS.
            fluid_settings_setnum(m_settings, "synth.gain", 1.0);
            m_synth = new_fluid_synth(m_settings);
        }
        if (m_synth && fluid_synth_sfload(m_synth, QFile::encodeName(m_soundFont).constData(), 1) ==
                           FLUID_FAILED) {
            delete_fluid_synth(m_synth);
            m_synth = nullptr;
        }
    }
    if (!m_synth) {
        if (m_settings) delete_fluid_settings(m_settings);
        m_settings = nullptr;
        m_synthFailed = true;
        return false;
    }
    m_renderer = std::make_unique<SynthRenderer>(m_synth);
    if (m_mode == Mode::Offline) {
        if (m_timelineStart == UnknownStart)
            m_timelineStart = steadyNs(std::chrono::steady_clock::now());
        m_rendersTimeline = true;
    }
    return true;
}

void FluidSynthOutput::setTimeline(TimePoint start, std::chrono::nanoseconds lead)
{
    m_timelineStart = steadyNs(start);
    m_leadFrames = double(lead.count()) * sampleRate() / 1e9;
}

// The driver's callback: Velmora renders, so that every timed message lands
// on its own frame.
int FluidSynthOutput::renderAudio(void* self, int frames, int effectCount, float* effects[],
                                  int outputCount, float* outputs[])
{
    auto* output = static_cast<FluidSynthOutput*>(self);
    for (int i = 0; i < effectCount; ++i)
        std::fill_n(effects[i], frames, 0.0f);
    for (int i = 2; i < outputCount; ++i)
        std::fill_n(outputs[i], frames, 0.0f);
    if (outputCount < 2) return FLUID_FAILED;
    output->followAudioClock(frames);
    output->m_renderer->render(std::span(outputs[0], std::size_t(frames)),
                               std::span(outputs[1], std::size_t(frames)));
    return FLUID_OK;
}

void FluidSynthOutput::followAudioClock(int frames)
{
    const std::int64_t now = steadyNs(std::chrono::steady_clock::now());
    const double rate = sampleRate();
    const std::int64_t start =
        now - std::int64_t(double(m_renderer->framesRendered()) * 1e9 / rate);
    if (m_timelineStart == UnknownStart || now - m_windowBegin > ClockWindowNs) {
        m_lastWindowEarliest = m_timelineStart == UnknownStart ? start : m_windowEarliest;
        m_windowEarliest = start;
        m_windowBegin = now;
    }
    m_windowEarliest = std::min(m_windowEarliest, start);
    m_timelineStart = std::min(m_windowEarliest, m_lastWindowEarliest);
    // A message must be placed before the driver asks for the frames around
    // it: the lead covers one period on top of the sender's lateness.
    const double lead = double(TimelineLead.count()) * rate / 1e3 + frames;
    if (lead > m_leadFrames) m_leadFrames = lead;
}

_fluid_audio_driver_t* FluidSynthOutput::openAudioDriver()
{
    // FluidSynth's default is ALSA; a desktop that runs only a PulseAudio (or
    // PipeWire-Pulse) server without the ALSA bridge is reached directly. The
    // settings are not shared with anything that runs meanwhile: the synth only
    // reads its own at creation.
    char* standard = nullptr;
    fluid_settings_getstr_default(m_settings, "audio.driver", &standard);
    // FluidSynth 2.3 reports an empty default (it picks its driver at run
    // time); asking for "" finds no driver at all.
    std::vector<std::string> drivers{standard && *standard ? standard : "alsa"};
    if (drivers.front() != "pulseaudio") drivers.emplace_back("pulseaudio");
    for (const std::string& driver : drivers) {
        fluid_settings_setstr(m_settings, "audio.driver", driver.c_str());
        // Rendering through Velmora's callback places timed messages exactly;
        // a driver that cannot call back renders by itself.
        if (auto* opened =
                new_fluid_audio_driver2(m_settings, &FluidSynthOutput::renderAudio, this)) {
            m_rendersTimeline = true;
            return opened;
        }
        if (auto* opened = new_fluid_audio_driver(m_settings, m_synth)) {
            m_rendersTimeline = false;
            return opened;
        }
    }
    return nullptr;
}

void FluidSynthOutput::retryAudioDriver()
{
    std::unique_lock lock(m_retryMutex);
    while (!m_quit) {
        if (m_retryWake.wait_for(lock, DriverRetryInterval, [this] { return m_quit; })) return;
        lock.unlock();
        _fluid_audio_driver_t* driver = openAudioDriver();
        lock.lock();
        if (driver) {
            m_driver = driver;
            return;
        }
    }
}

bool FluidSynthOutput::openDevice()
{
    if (!createSynth()) return false;
    if (m_mode == Mode::Offline || m_driver) return true;
    if (m_retry.joinable()) return false; // the worker is trying meanwhile
    // The first attempt is made here, so that a machine with sound hears the
    // very first beat; every later one on the worker.
    if (auto* driver = openAudioDriver()) {
        m_driver = driver;
        return true;
    }
    m_retry = std::thread(&FluidSynthOutput::retryAudioDriver, this);
    return false;
}

void FluidSynthOutput::sendMessageAt(std::span<const std::uint8_t> message, TimePoint due)
{
    const std::int64_t start = m_timelineStart;
    if (!m_synth || !m_rendersTimeline || start == UnknownStart) return sendMessage(message);
    const double frame = double(steadyNs(due) - start) * sampleRate() / 1e9 + m_leadFrames;
    m_renderer->schedule(message, frame);
}

OutputFault FluidSynthOutput::openFault() const
{
    // Without a synth no soundfont could be found or loaded; with one, only
    // the audio output can be missing.
    return m_synth ? OutputFault::NoAudioDevice : OutputFault::NoSoundFont;
}

void FluidSynthOutput::sendMessage(std::span<const std::uint8_t> message)
{
    if (!m_synth) return;
    if (m_rendersTimeline) return m_renderer->schedule(message, std::nullopt);
    SynthRenderer::applyMessage(m_synth, message);
}

bool FluidSynthOutput::render(std::span<float> left, std::span<float> right)
{
    // The renderer exists once this is set (the synth may be opened on
    // another thread than the one rendering).
    if (m_mode != Mode::Offline || !m_rendersTimeline || left.size() != right.size()) return false;
    m_renderer->render(left, right);
    return true;
}

} // namespace velmora
