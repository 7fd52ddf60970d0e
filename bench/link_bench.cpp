// Ableton Link, measured where the sound leaves: a peer process (link_peer, a
// plain application on the Link library) keeps a session at 120 beats per
// minute in a bar of four; Velmora (the real main window offscreen, on a
// recording MIDI output) joins it and plays free. Every note-on is placed on
// the peer's beat grid at the same time of the monotonic clock, which the two
// processes share.
//
//   netns-loopback link_bench [--beats 200] [--change-to 130] [--after 16] [--dump]
//
// Link multicasts on every interface: the benchmark runs only inside a
// loopback-only network namespace, and exits 77 anywhere else.
//
// Prints:
// - onsets: the offset of each note-on from the nearest beat of the peer's
//   grid (p50/p99/max of its size, its mean with sign), before and after a
//   tempo change of the peer's; bar beats that missed the peer's bar lines;
// - tempo change: from the peer's commit to the moment Velmora's Link sees the
//   new tempo (what the next tick deadline is computed from) and to the moment
//   the tempo control shows it;
// - probe: the lateness of a thread that sleeps to absolute 1 ms deadlines at
//   the timer's priority during the run (p50/p99/max), the machine's own limit.

#include "BeatClock.h"
#include "BenchProbe.h"
#include "LinkConnection.h"
#include "LinkSession.h"
#include "LinkTestSupport.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "RecordingMidiOutput.h"
#include "TimerSchedule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <net/if.h>

namespace {

using velmora::bench::Spread;
using velmora::bench::spreadOf;

constexpr double PeerTempo = 120.0;
constexpr int BeatsInBar = 4;
constexpr double TempoTolerance = 1e-3;

double nowMs()
{
    return velmora::SteadyClock().nowMs();
}

// The peer's beat grid as it reported it: samples of (time, beat, tempo), and
// the times it committed a tempo.
struct PeerGrid
{
    struct Sample
    {
        double ms, beat, bpm;
    };
    std::vector<Sample> samples;
    std::vector<double> tempoSets;
    int peers = 0;
    bool ready = false;

    void read(const QByteArray& line)
    {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.value(0) == "ready") ready = true;
        if (f.value(0) == "grid" && f.size() >= 6) {
            samples.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
            peers = f[4].toInt();
        }
        if (f.value(0) == "tempo-set" && f.size() >= 3) tempoSets.push_back(f[1].toDouble());
    }

    // The peer's beat at a time: from the last sample before it, unless the
    // tempo changed in between, then back from the first sample after it.
    std::optional<Sample> at(double ms) const
    {
        const auto after = std::lower_bound(samples.begin(), samples.end(), ms,
                                            [](const Sample& s, double t) { return s.ms < t; });
        auto from = after == samples.begin() ? after : std::prev(after);
        const bool changedBetween = std::any_of(tempoSets.begin(), tempoSets.end(), [&](double c) {
            return from != samples.end() && c > from->ms && c <= ms;
        });
        if (changedBetween || from == samples.end() || from->ms > ms) from = after;
        if (from == samples.end()) return std::nullopt;
        Sample s = *from;
        s.beat += (ms - s.ms) * s.bpm / 60000.0;
        s.ms = ms;
        return s;
    }
};

struct Onset
{
    double ms;
    int volume;
};

// Note-ons with the volume their beat set before them.
std::vector<Onset> onsetsOf(const velmora::RecordingMidiOutput& recorder)
{
    std::vector<Onset> out;
    int volume = -1;
    for (const auto& m : recorder.messages()) {
        if (m.bytes.size() != 3) continue;
        const std::uint8_t kind = m.bytes[0] & 0xF0;
        if (kind == 0xB0 && m.bytes[1] == 7) volume = m.bytes[2];
        if (kind == 0x90 && m.bytes[2] > 0)
            out.push_back(
                {std::chrono::duration<double, std::milli>(m.time.time_since_epoch()).count(),
                 volume});
    }
    return out;
}

struct Placement
{
    Spread size;
    double mean = 0;
    int barMisses = 0;
    std::size_t beats = 0;
};

Placement place(const std::vector<Onset>& onsets, const PeerGrid& grid, int barVolume, bool dump,
                const char* label)
{
    std::vector<double> sizes;
    double sum = 0;
    Placement p;
    for (const Onset& o : onsets) {
        const auto s = grid.at(o.ms);
        if (!s) continue;
        const double nearest = std::round(s->beat);
        const double offset = (s->beat - nearest) * 60000.0 / s->bpm;
        const long long whole = std::llround(nearest);
        const bool barLine = ((whole % BeatsInBar) + BeatsInBar) % BeatsInBar == 0;
        if (barLine != (o.volume == barVolume)) ++p.barMisses;
        sizes.push_back(std::abs(offset));
        sum += offset;
        if (dump) std::printf("%s %.3f %+.4f %s\n", label, o.ms, offset, barLine ? "bar" : "");
    }
    p.beats = sizes.size();
    p.size = spreadOf(sizes);
    p.mean = sizes.empty() ? 0 : sum / double(sizes.size());
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"beats", "beats to measure at the peer's first tempo", "N", "200"},
                       {"change-to", "the tempo the peer changes to then", "bpm", "130"},
                       {"after", "beats to measure after the change", "N", "16"},
                       {"dump", "print every onset's offset"}});
    parser.process(app);
    const int beats = parser.value("beats").toInt();
    const double changeTo = parser.value("change-to").toDouble();
    const int after = parser.value("after").toInt();
    const bool dump = parser.isSet("dump");
    if (!velmora::testing::onlyLoopback()) {
        std::fprintf(stderr, "link_bench enables Link: run it through netns-loopback\n");
        return 77;
    }

    PeerGrid grid;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] {
        while (peer.canReadLine())
            grid.read(peer.readLine());
    });
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/link_peer"),
               {QStringLiteral("--tempo"), QString::number(PeerTempo), QStringLiteral("--quantum"),
                QString::number(BeatsInBar)});
    if (!peer.waitForStarted(5000) || !velmora::testing::waitUntil([&] { return grid.ready; }, 5000)) {
        std::fprintf(stderr, "the peer did not start\n");
        return 1;
    }

    velmora::RecordingMidiOutput recorder;
    std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
    struct Forward : velmora::MidiOutput
    {
        velmora::RecordingMidiOutput& to;
        explicit Forward(velmora::RecordingMidiOutput& r) : to(r) {}
        QString name() const override { return to.name(); }
        bool openDevice() override { return to.open(); }
        void sendMessage(std::span<const std::uint8_t> m) override { to.send(m); }
        void sendMessageAt(std::span<const std::uint8_t> m, TimePoint due) override
        {
            to.send(m, due);
        }
    };
    outputs.push_back(std::make_unique<Forward>(recorder));
    velmora::MidiSystem system(std::move(outputs));
    velmora::LiveSettings settings;
    TMainForm form(system, settings, QCoreApplication::applicationDirPath());
    form.show();
    velmora::BeatClock& clock = form.clock();
    QTimer::singleShot(1000, &app, &QApplication::quit);
    QApplication::exec();
    clock.setApplicationActive(true);
    clock.SetDown(4);
    clock.SetUp(BeatsInBar);

    // Link attached as the application attaches it, turned on as the user does.
    velmora::LinkConnection link(form, settings);
    settings.setLinkEnabled(true);
    velmora::LinkSession& session = link.session();
    if (!velmora::testing::waitUntil(
            [&] {
                return session.peers() == 1 && grid.peers == 1 &&
                       std::abs(session.tempo() - PeerTempo) < TempoTolerance &&
                       clock.Tempo() == int(PeerTempo);
            },
            15000)) {
        std::fprintf(stderr, "Velmora and the peer did not meet (peers %d/%d, tempo %.3f)\n",
                     session.peers(), grid.peers, session.tempo());
        return 1;
    }

    velmora::bench::Probe probe;
    probe.start();
    const double cpuStart = nowMs();
    clock.PlayLabelClick();
    const auto noteOns = [&] { return recorder.messageCount() / 19; };
    velmora::testing::waitUntil([&] { return int(noteOns()) >= beats + 1; }, int((beats + 8) * 60000.0 / PeerTempo));

    // The peer changes its tempo: when does Velmora's Link see it (what the
    // timer's next deadline is computed from), and when does the control show it?
    std::atomic<double> seenMs{0};
    std::atomic<bool> watching{true};
    std::thread watch([&] {
        while (watching && std::abs(session.tempo() - changeTo) >= TempoTolerance)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (watching) seenMs = nowMs();
    });
    double shownMs = 0;
    QObject::connect(&clock, &velmora::BeatClock::tempoControlsChanged, [&] {
        if (shownMs == 0 && clock.Tempo() == int(std::lround(changeTo))) shownMs = nowMs();
    });
    const std::size_t beforeChange = recorder.messageCount();
    peer.write(QByteArray("tempo ") + QByteArray::number(changeTo) + "\n");
    velmora::testing::waitUntil([&] { return int(recorder.messageCount() - beforeChange) / 19 >= after + 1; },
              int((after + 8) * 60000.0 / changeTo));
    watching = false;
    watch.join();
    clock.StopLabelClick();
    const double runSeconds = (nowMs() - cpuStart) / 1000.0;
    const Spread machine = probe.stop();
    peer.write("quit\n");
    peer.waitForFinished(3000);

    const std::vector<Onset> onsets = onsetsOf(recorder);
    int barVolume = -1;
    for (const Onset& o : onsets)
        barVolume = std::max(barVolume, o.volume);
    const double changeMs = grid.tempoSets.empty() ? 1e300 : grid.tempoSets.front();
    std::vector<Onset> steady, changed;
    for (const Onset& o : onsets)
        (o.ms < changeMs ? steady : changed).push_back(o);
    const Placement first = place(steady, grid, barVolume, dump, "before");
    const Placement second = place(changed, grid, barVolume, dump, "after");

    std::printf(
        "link 120/4  %zu beats  onset offset from the peer's grid p50/p99/max %.3f/%.3f/%.3f ms "
        "(mean %+.3f ms), bar beats off its bar lines %d\n",
        first.beats, first.size.p50, first.size.p99, first.size.max, first.mean, first.barMisses);
    std::printf("after the peer's change to %.0f: %zu beats  offset p50/p99/max %.3f/%.3f/%.3f ms "
                "(mean %+.3f ms), bar beats off its bar lines %d\n",
                changeTo, second.beats, second.size.p50, second.size.p99, second.size.max,
                second.mean, second.barMisses);
    std::printf("tempo change: seen by Velmora's Link after %.3f ms, shown on the control after "
                "%.3f ms\n",
                seenMs > 0 ? seenMs - changeMs : -1.0, shownMs > 0 ? shownMs - changeMs : -1.0);
    std::printf("probe late p50/p99/max %.3f/%.3f/%.3f ms  (%.0f s run)\n", machine.p50,
                machine.p99, machine.max, runSeconds);
    const bool met = first.size.p99 <= 1.0 && second.size.p99 <= 1.0 && first.barMisses == 0 &&
                     second.barMisses == 0 && first.beats >= std::size_t(beats);
    std::printf("target (offset p99 <= 1 ms, every bar beat on a bar line) %s\n",
                met ? "met" : "MISSED");
    return 0;
}
