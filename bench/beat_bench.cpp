// Tempo accuracy of free play, measured where the sound leaves: the note-on
// times at the MIDI output behind the real main window (offscreen), and the
// clicks of the built-in synthesizer rendered in real time into a WAV file.
//
//   beat_bench --tempo 120 --unit 4 --beats 200 [--stall-ms 60 --stall-every 3000]
//              [--wav out.wav] [--literal] [--dump]
//
// Prints one line per run:
// - tempo: from a least-squares fit of note-on times against beat index, and
//   its error against the set tempo;
// - onsets: the deviation of note-ons from that fit (p50/p99/max), for all
//   beats and for the beats outside an injected stall, and their lateness
//   against their own deadline on the timer's grid;
// - beats lost or doubled: note-ons per beat of the fitted grid;
// - probe: the lateness of a thread that sleeps to absolute 1 ms deadlines at
//   the timer's priority during the same run (p50/p99/max), the machine's own
//   limit at that moment;
// - audio (built-in synthesizer): where each click starts in the rendered
//   sound against its deadline plus the synthesizer's lead (p50/p99/max),
//   found by matching the click alone, and the tempo of the audio;
// - the process's CPU use.
//
// --stall-ms N --stall-every M blocks the window thread for N ms once in every
// M ms on average (at a random point between M/2 and 3M/2 after the last).
// --literal measures the older timer policy instead (period rounded to whole
// milliseconds and restarted at each pass, beats sounded by the window
// thread), on the same beat clock and generator, for comparison.
//
// The built-in synthesizer renders through Velmora's own callback, paced in
// real time the way FluidSynth's file driver paces itself (one 64-frame period
// when the clock reaches it), because FluidSynth's file driver renders the
// synth directly and cannot call back (see the README).

#include "BeatClock.h"
#include "BenchProbe.h"
#include "FluidSynthOutput.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiGen.h"
#include "MidiSystem.h"
#include "RecordingMidiOutput.h"
#include "TempoMath.h"
#include "TickSource.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using velmora::bench::Probe;
using velmora::bench::sleepUntil;
using velmora::bench::Spread;
using velmora::bench::spreadOf;

double msOf(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Both outputs get every message: the recorder for the MIDI note-on times, the
// built-in synthesizer for the sound.
class TeeOutput : public velmora::MidiOutput
{
public:
    TeeOutput(MidiOutput& a, MidiOutput* b) : m_a(a), m_b(b) {}
    QString name() const override { return QStringLiteral("Recorder and synthesizer"); }

protected:
    bool openDevice() override
    {
        if (!m_opened) m_opened = m_a.open() && (!m_b || m_b->open());
        return m_opened;
    }
    void sendMessage(std::span<const std::uint8_t> m) override
    {
        m_a.send(m);
        if (m_b) m_b->send(m);
    }
    void sendMessageAt(std::span<const std::uint8_t> m, TimePoint due) override
    {
        m_a.send(m, due);
        if (m_b) m_b->send(m, due);
    }

private:
    MidiOutput& m_a;
    MidiOutput* m_b;
    bool m_opened = false;
};

// Renders the built-in synthesizer in real time, one period when the clock
// reaches it, as FluidSynth's file driver does, into memory (16-bit stereo).
class RealTimeSink
{
public:
    static constexpr int Period = 64;

    RealTimeSink(velmora::FluidSynthOutput& synth, double seconds)
        : m_synth(synth), m_rate(synth.sampleRate())
    {
        m_samples.reserve(std::size_t(seconds * m_rate * 2) + 4096);
    }

    void start()
    {
        m_origin = Clock::now() + std::chrono::milliseconds(5);
        const auto lead = std::chrono::duration_cast<std::chrono::nanoseconds>(
            velmora::FluidSynthOutput::TimelineLead +
            std::chrono::duration<double>(Period / m_rate));
        m_synth.setTimeline(m_origin, lead);
        m_leadMs = std::chrono::duration<double, std::milli>(lead).count();
        m_thread = std::thread([this] {
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            std::vector<float> l(Period), r(Period);
            for (std::int64_t n = 0; !m_stop; n += Period) {
                sleepUntil(m_origin + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(double(n) / m_rate)));
                m_synth.render(l, r);
                for (int i = 0; i < Period; ++i) {
                    m_samples.push_back(sample(l[std::size_t(i)]));
                    m_samples.push_back(sample(r[std::size_t(i)]));
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        m_thread.join();
    }

    double rate() const { return m_rate; }
    double originMs() const { return msOf(m_origin); }
    double leadMs() const { return m_leadMs; }
    std::size_t frames() const { return m_samples.size() / 2; }
    double sum(std::size_t f) const
    {
        return double(m_samples[2 * f]) + double(m_samples[2 * f + 1]);
    }

    bool writeWav(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        QByteArray h;
        auto put16 = [&h](int v) { h.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        auto put32 = [&h](quint32 v) {
            for (int s = 0; s < 32; s += 8)
                h.append(char((v >> s) & 0xFF));
        };
        const auto bytes = quint32(m_samples.size() * 2);
        h.append("RIFF");
        put32(36 + bytes);
        h.append("WAVEfmt ");
        put32(16);
        put16(1);
        put16(2);
        put32(quint32(m_rate));
        put32(quint32(m_rate) * 4);
        put16(4);
        put16(16);
        h.append("data");
        put32(bytes);
        file.write(h);
        file.write(reinterpret_cast<const char*>(m_samples.data()), qint64(bytes));
        return true;
    }

private:
    static std::int16_t sample(float x)
    {
        return std::int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
    }

    velmora::FluidSynthOutput& m_synth;
    double m_rate;
    Clock::time_point m_origin;
    double m_leadMs = 0;
    std::vector<std::int16_t> m_samples;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// The older policy: a whole-millisecond period that restarts when each pass
// begins, so every late wake-up and every rounding is kept.
class LiteralTimer : public QObject, public velmora::TickSource
{
public:
    std::function<void()> onTimer;

    ~LiteralTimer() override { SetEnabled(false); }
    void SetInterval(double ms) override { m_interval = int(velmora::roundHalfEven(ms)); }
    double Interval() const override { return m_interval; }
    bool Enabled() const override { return m_running; }
    void setTimeline(std::shared_ptr<const velmora::TickTimeline>) override {} // never shared
    void SetEnabled(bool on) override
    {
        if (on == m_running) return;
        m_running = on;
        if (!on) {
            m_stop = true;
            if (m_thread.joinable()) m_thread.join();
            return;
        }
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop) {
                const auto start = Clock::now();
                std::atomic<bool> handled{false};
                QMetaObject::invokeMethod(
                    this,
                    [this, &handled] {
                        if (!m_stop && onTimer) onTimer();
                        handled = true;
                    },
                    Qt::QueuedConnection);
                while (!handled && !m_stop)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                do {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } while (!m_stop &&
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count() <
                             m_interval);
            }
        });
    }

private:
    std::atomic<int> m_interval{50};
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    std::thread m_thread;
};

struct Fit
{
    double a = 0, beatMs = 0;
};

Fit fitLine(const std::vector<double>& t)
{
    const double n = double(t.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        sx += double(i);
        sy += t[i];
        sxx += double(i) * double(i);
        sxy += double(i) * t[i];
    }
    Fit f;
    f.beatMs = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    f.a = (sy - f.beatMs * sx) / n;
    return f;
}

struct Stall
{
    double from, to;
};

bool inStall(const std::vector<Stall>& stalls, double t)
{
    // A beat that falls inside a stall or within a millisecond after it.
    return std::any_of(stalls.begin(), stalls.end(),
                       [t](const Stall& s) { return t >= s.from && t <= s.to + 1.0; });
}

// One click as the synthesizer sounds it alone (after a first note: the very
// first note of a synthesizer rises a little more slowly): the first frames
// after its note-on, left plus right.
std::vector<float> clickTemplate(const QString& soundFont,
                                 const std::vector<velmora::StreamEvent>& beat, std::size_t frames)
{
    velmora::FluidSynthOutput synth(velmora::FluidSynthOutput::Mode::Offline, soundFont);
    synth.open();
    std::vector<float> l(22016), r(22016);
    std::vector<float> out;
    for (int pass = 0; pass < 2; ++pass) {
        // The events due at the start: preamble, program and note-on.
        for (const velmora::StreamEvent& e : beat)
            if (e.delta == 0) synth.send(velmora::decodeShortMessage(e.event).view());
        synth.render(l, r);
    }
    for (std::size_t f = 0; f < frames; ++f)
        out.push_back(l[f] + r[f]);
    return out;
}

// Where each click lies in the rendered sound against its deadline (plus the
// timeline's lead): the shift that best matches the click alone, found by
// correlation, since at fast settings the last click still rings when the
// next one starts.
struct AudioOnsets
{
    std::vector<double> offsetMs; // click start − (deadline + lead)
    std::vector<double> onsetMs;  // the click starts on the steady clock
    int missing = 0;
};

AudioOnsets audioOnsets(const RealTimeSink& sink, const std::vector<float>& click,
                        const std::vector<double>& deadlines)
{
    AudioOnsets out;
    const double rate = sink.rate();
    const long reach = long(0.003 * rate); // shifts searched either way
    for (const double d : deadlines) {
        const double expected = (d - sink.originMs() + sink.leadMs()) * rate / 1000.0;
        const long at = std::lround(expected);
        if (at - reach < 0 || std::size_t(at + reach) + click.size() >= sink.frames()) {
            ++out.missing;
            continue;
        }
        long best = 0;
        double bestScore = -1e300;
        for (long shift = -reach; shift <= reach; ++shift) {
            double score = 0;
            for (std::size_t i = 0; i < click.size(); ++i)
                score += double(click[i]) * sink.sum(std::size_t(at + shift) + i);
            if (score > bestScore) {
                bestScore = score;
                best = shift;
            }
        }
        if (bestScore <= 0) {
            ++out.missing;
            continue;
        }
        const double offset = (double(at + best) - expected) * 1000.0 / rate;
        out.offsetMs.push_back(offset);
        out.onsetMs.push_back(sink.originMs() + double(at + best) * 1000.0 / rate);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"tempo", "quarter notes per minute", "T", "120"},
                       {"unit", "beat unit", "D", "4"},
                       {"beats", "beats to measure", "N", "200"},
                       {"stall-ms", "block the window thread this long", "ms", "0"},
                       {"stall-every", "this often", "ms", "3000"},
                       {"wav", "write the built-in synthesizer's sound here", "file"},
                       {"no-audio", "leave the built-in synthesizer out"},
                       {"literal", "measure the older timer policy"},
                       {"text-only", "run the window in text-only mode (no beat display)"},
                       {"dump", "print every onset's deviation from the fit"},
                       {"keep-controls", "never hide the controls during the run"}});
    parser.process(app);
    const int tempo = parser.value("tempo").toInt();
    const int unit = parser.value("unit").toInt();
    const int beats = parser.value("beats").toInt();
    const int stallMs = parser.value("stall-ms").toInt();
    const int stallEvery = parser.value("stall-every").toInt();
    const bool literal = parser.isSet("literal");
    const bool audio = !literal && !parser.isSet("no-audio");
    const double beatMs = 60000.0 / tempo * 4 / unit;

    velmora::RecordingMidiOutput recorder;
    std::unique_ptr<velmora::FluidSynthOutput> synth;
    if (audio) {
        const QString soundFont = velmora::FluidSynthOutput::findSoundFont();
        if (soundFont.isEmpty()) {
            std::fprintf(stderr, "no soundfont found; use --no-audio\n");
            return 1;
        }
        synth = std::make_unique<velmora::FluidSynthOutput>(
            velmora::FluidSynthOutput::Mode::Offline, soundFont);
    }
    std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
    outputs.push_back(std::make_unique<TeeOutput>(recorder, synth.get()));
    velmora::MidiSystem system(std::move(outputs));

    // Either the real main window, or the same clock and generator on the older timer.
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMidiGen> gen;
    std::unique_ptr<velmora::GeneratorVoice<TMidiGen>> voice;
    std::unique_ptr<LiteralTimer> literalTimer;
    velmora::LiveSettings settings;
    std::unique_ptr<velmora::BeatClock> literalClock;
    velmora::BeatClock* clock = nullptr;
    if (!literal) {
        form =
            std::make_unique<TMainForm>(system, settings, QCoreApplication::applicationDirPath());
        form->show();
        clock = &form->clock();
        if (parser.isSet("keep-controls"))
            form->findChild<QTimer*>(QStringLiteral("HideTimer"))->stop();
        if (parser.isSet("text-only"))
            form->findChild<QAction*>(QStringLiteral("TextOnly"))->trigger();
    } else {
        gen = std::make_unique<TMidiGen>(system);
        gen->SetInstrument(mgSideStick);
        voice = std::make_unique<velmora::GeneratorVoice<TMidiGen>>(*gen);
        literalTimer = std::make_unique<LiteralTimer>();
        literalClock =
            std::make_unique<velmora::BeatClock>(*literalTimer, *voice, settings.beatSound());
        literalTimer->onTimer = [&] { literalClock->TimerTimer(); };
        clock = literalClock.get();
    }
    // Let the window finish its first full paint, as it has long before a user
    // presses Space.
    QTimer::singleShot(1000, &app, &QApplication::quit);
    QApplication::exec();
    clock->setApplicationActive(true);
    clock->SetDown(unit);
    clock->SetTempo(tempo);

    std::unique_ptr<RealTimeSink> sink;
    if (audio) {
        // Loaded before the sound starts, as a sound card's driver has it.
        if (!synth->open()) {
            std::fprintf(stderr, "the built-in synthesizer could not start\n");
            return 1;
        }
        sink = std::make_unique<RealTimeSink>(*synth, (beats + 4) * beatMs / 1000.0 + 2.0);
        sink->start();
    }
    Probe probe;
    probe.start();

    // The window thread blocked on purpose, once in every stall-every ms on
    // average, at a point drawn afresh each time (a fixed seed, so runs
    // compare): a stall at a fixed phase would always miss the beats.
    std::vector<Stall> stalls;
    QTimer stallTimer;
    std::mt19937 draw(1);
    std::uniform_int_distribution<int> gap(stallEvery / 2, stallEvery * 3 / 2);
    if (stallMs > 0) {
        stallTimer.setSingleShot(true);
        QObject::connect(&stallTimer, &QTimer::timeout, [&] {
            const double from = msOf(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
            stalls.push_back({from, msOf(Clock::now())});
            stallTimer.start(gap(draw));
        });
        stallTimer.start(gap(draw));
    }

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    clock->PlayLabelClick();
    // Counting note-ons costs nothing, while reading the whole recording during
    // the run would hold its lock against the notes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (recorder.messageCount() >= std::size_t(19 * (beats + 2))) QApplication::quit();
    });
    poll.start(100);
    QApplication::exec();
    // A last beat's click needs its frames rendered.
    stallTimer.stop();
    const auto end = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    clock->StopLabelClick();
    const double cpu = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0) * 100.0;
    const Spread machine = probe.stop();
    if (sink) {
        sink->stop();
        synth->close();
    }

    // The note-ons, with the deadline each was due at (the keeper tells it).
    std::vector<double> sent, due;
    for (const auto& m : recorder.messages()) {
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) {
            sent.push_back(msOf(m.time));
            due.push_back(m.due ? msOf(*m.due) : msOf(m.time));
        }
    }
    if (int(sent.size()) < beats + 1) {
        std::fprintf(stderr, "only %zu beats were heard\n", sent.size());
        return 1;
    }
    // The opening beat comes ten ticks before the second; it is left out.
    sent.erase(sent.begin());
    due.erase(due.begin());
    sent.resize(std::size_t(beats));
    due.resize(std::size_t(beats));

    const Fit f = fitLine(sent);
    std::vector<double> dev, devOutside, lateness;
    for (size_t i = 0; i < sent.size(); ++i) {
        const double d = std::abs(sent[i] - (f.a + f.beatMs * double(i)));
        dev.push_back(d);
        if (!inStall(stalls, f.a + f.beatMs * double(i))) devOutside.push_back(d);
        lateness.push_back(sent[i] - due[i]);
    }
    if (parser.isSet("dump")) {
        for (size_t i = 0; i < sent.size(); ++i)
            std::printf("%zu %.3f\n", i, sent[i] - sent[0] - f.beatMs * double(i));
    }
    // Beats lost or doubled: note-ons per slot of the fitted grid.
    std::vector<int> perSlot(std::size_t(beats) + 1, 0);
    for (const double t : sent) {
        const long slot = std::lround((t - f.a) / f.beatMs);
        if (slot >= 0 && slot < long(perSlot.size())) ++perSlot[std::size_t(slot)];
    }
    perSlot.pop_back();
    const long lost = std::count(perSlot.begin(), perSlot.end(), 0);
    const long doubled = std::count_if(perSlot.begin(), perSlot.end(), [](int n) { return n > 1; });

    const double measuredTempo = tempo * beatMs / f.beatMs;
    const double errorPct = (measuredTempo - tempo) / tempo * 100.0;
    const Spread all = spreadOf(dev);
    const Spread outside = spreadOf(devOutside);
    const Spread late = spreadOf(lateness);
    std::printf(
        "%-8s %3d/%-2d beats %4d  stalls %s  tempo %9.4f (error %+8.4f %%)  "
        "onset dev p50/p99/max %.3f/%.3f/%.3f ms, outside stalls p99 %.3f ms (%zu beats), "
        "late vs deadline p50/p99/max %.3f/%.3f/%.3f ms  lost %ld doubled %ld  "
        "probe late p50/p99/max %.3f/%.3f/%.3f ms  cpu %.2f %%\n",
        literal ? "literal" : "exact", tempo, unit, beats,
        stallMs > 0
            ? qPrintable(
                  QStringLiteral("%1/%2 ms (%3)").arg(stallMs).arg(stallEvery).arg(stalls.size()))
            : "none",
        measuredTempo, errorPct, all.p50, all.p99, all.max, outside.p99, outside.n, late.p50,
        late.p99, late.max, lost, doubled, machine.p50, machine.p99, machine.max, cpu);

    bool met = std::abs(errorPct) <= 0.02 && lost == 0 && doubled == 0 &&
               outside.p99 <= std::max(1.0, machine.p99 + 0.3);
    if (sink) {
        std::vector<velmora::StreamEvent> beat;
        if (form)
            beat = form->MIDI().buildNoteBuffer(form->MIDI().Note() + 12 * form->MIDI().Octave());
        const auto click = clickTemplate(velmora::FluidSynthOutput::findSoundFont(), beat,
                                         std::size_t(0.005 * sink->rate()));
        const AudioOnsets a = audioOnsets(*sink, click, due);
        std::vector<double> devAudio;
        for (const double o : a.offsetMs)
            devAudio.push_back(std::abs(o));
        const Spread s = spreadOf(devAudio);
        if (parser.isSet("dump")) {
            for (size_t i = 0; i < a.offsetMs.size(); ++i)
                std::printf("audio %zu %.3f\n", i, a.offsetMs[i]);
        }
        const Fit af = a.onsetMs.size() > 2 ? fitLine(a.onsetMs) : Fit{};
        const double audioError = af.beatMs > 0 ? (beatMs / af.beatMs - 1.0) * 100.0 : 0;
        std::printf(
            "         audio: click vs deadline + lead p50/p99/max %.3f/%.3f/%.3f ms (%zu clicks, "
            "%d missing; lead %.2f ms)  tempo error %+8.4f %%\n",
            s.p50, s.p99, s.max, s.n, a.missing, sink->leadMs(), audioError);
        met = met && s.p99 <= 0.1 && a.missing == 0 && std::abs(audioError) <= 0.02;
        if (parser.isSet("wav") && !sink->writeWav(parser.value("wav")))
            std::fprintf(stderr, "could not write %s\n", qPrintable(parser.value("wav")));
    }
    if (!literal) std::printf("         targets %s\n", met ? "met" : "MISSED");
    return 0;
}
