#include "BeatEngine.h"

#include "LiveSettings.h"
#include "MidiSystem.h"

#include <QGuiApplication>

namespace velmora {

namespace {
// The generator as the main window's form sets it up: one note (A) a beat, no
// pitch bend; the beat's length and instrument follow the clock and settings.
constexpr quint32 InitialDuration = 36;
constexpr quint32 InitialTimerInterval = 50;

// The generator as the clock and songs reach it, telling the sound status how
// each play went.
class ReportingVoice final : public BeatVoice
{
public:
    ReportingVoice(TMidiGen& generator, const MidiSystem& system, SoundStatus& status)
        : m_generator(generator), m_system(system), m_status(status)
    {
    }
    void Stop() override { m_generator.Stop(); }
    void SetVolume(int volume) override { m_generator.SetVolume(volume); }
    bool Play() override
    {
        const bool started = m_generator.Play();
        m_status.playFinished(started, m_system.fault(m_generator.Device()));
        return started;
    }
    void SetDuration(quint32 ticks) override { m_generator.SetDuration(ticks); }
    void SetInstrument(int instrument) override { m_generator.SetInstrument(instrument); }

private:
    TMidiGen& m_generator;
    const MidiSystem& m_system;
    SoundStatus& m_status;
};

} // namespace

BeatEngine::BeatEngine(MidiSystem& midi, LiveSettings& settings)
    : m_system(midi), m_soundStatus(std::make_unique<SoundStatus>())
{
    // Owned here, not by Qt parents: the order of destruction matters (see the
    // class comment).
    m_midi = std::make_unique<TMidiGen>(midi);
    m_midi->SetPBDuration(0);
    m_midi->SetDuration(InitialDuration);
    m_midi->SetNote(mgA);
    m_midi->SetInstrument(settings.instrumentCode());
    m_voice = std::make_unique<ReportingVoice>(*m_midi, midi, *m_soundStatus);

    m_timer = std::make_unique<TThreadTimer>();
    m_timer->SetInterval(InitialTimerInterval);
    m_timer->SetThreadPriority(tpHigher);
    m_timer->SetUltraPrecise(settings.ultraPrecise());

    m_clock = std::make_unique<BeatClock>(*m_timer, *m_voice, settings.beatSound());
    m_timer->OnTimer = [clock = m_clock.get()](TThreadTimer*) { clock->TimerTimer(); };
    m_songs = std::make_unique<SongPlayer>(*m_clock, *m_voice);

    BeatClock* clock = m_clock.get();
    QObject::connect(&settings, &LiveSettings::beatSoundChanged, clock,
                     [clock, &settings] { clock->setBeatSound(settings.beatSound()); });
    QObject::connect(&settings, &LiveSettings::ultraPreciseChanged, m_timer.get(),
                     [timer = m_timer.get()](bool on) { timer->SetUltraPrecise(on); });
    // Beats sound only while Velmora is the active application.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        clock->setApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
        QObject::connect(app, &QGuiApplication::applicationStateChanged, clock,
                         [clock](Qt::ApplicationState state) {
                             clock->setApplicationActive(state == Qt::ApplicationActive);
                         });
    }
}

BeatEngine::~BeatEngine()
{
    if (m_outputCheck.joinable()) m_outputCheck.join();
    m_timer->SetEnabled(false);
    m_songs.reset();
    m_clock.reset();
    m_timer.reset(); // joins its workers
    m_voice.reset();
    m_midi.reset();
}

void BeatEngine::checkOutput()
{
    // One check at a time; a device chosen meanwhile is checked after it.
    if (m_outputCheck.joinable()) m_outputCheck.join();
    MidiOutput* output = m_system.output(m_midi->Device());
    if (!output) {
        m_soundStatus->setFault(OutputFault::Unavailable);
        return;
    }
    m_outputCheck = std::thread([this, output] {
        const bool opened = output->open();
        const OutputFault fault = opened ? OutputFault::None : output->fault();
        output->close();
        QMetaObject::invokeMethod(
            m_soundStatus.get(),
            [this, output, fault] {
                // Only while that device is still the one chosen.
                if (m_system.output(m_midi->Device()) == output) m_soundStatus->setFault(fault);
            },
            Qt::QueuedConnection);
    });
}

} // namespace velmora
