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
    m_voice = std::make_unique<TimedGeneratorVoice>(*m_midi, midi);
    m_voice->setSoundStatus(m_soundStatus.get());
    m_keeper = std::make_unique<BeatKeeper>(*m_voice);

    m_timer = std::make_unique<TThreadTimer>();
    m_timer->OnDeadline = [keeper = m_keeper.get()](const TickDue& due) { keeper->keep(due); };
    m_timer->SetInterval(InitialTimerInterval);
    m_timer->SetThreadPriority(tpHigher);
    m_timer->SetUltraPrecise(settings.ultraPrecise());

    m_clock = std::make_unique<BeatClock>(*m_timer, *m_voice, settings.beatSound());
    m_timer->OnTimer = [clock = m_clock.get()](TThreadTimer* timer) {
        clock->TimerTimer(timer->deliveredTick());
    };
    m_clock->setBeatKeeper(m_keeper.get());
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
    m_keeper.reset();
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
