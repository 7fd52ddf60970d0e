// Network sync on one machine, measured where the sound leaves: one copy serves
// (free play at 120/4, the real main window offscreen, on a recording MIDI
// output) and twelve clients poll it at 50 Hz over loopback. Ten are plain
// pollers on threads of this process, timing each reply; two are whole copies
// following the server on recording outputs of their own, one with the literal
// follower and one with the predictive one.
//
//   sync_bench [--seconds 60]
//
// Prints the reply latency (request sent to reply read, p50/p99/max), the
// deviation of the server's beat onsets from their least-squares grid alone and
// with the twelve clients (p50/p99/max), and for each following copy the offset
// of each of its beat onsets from the matching server onset: p50/p99/max of its
// size, its mean with sign, and the ratio of the literal copy's to the
// predictive copy's. Onset times are the steady clock's, shared by all processes.
//
// The copies run as child processes of this program (--role server|client).

#include "BeatClock.h"
#include "BenchProbe.h"
#include "EditorQuestions.h"
#include "InputUnit.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "RecordingMidiOutput.h"
#include "SyncClient.h"
#include "SyncConnection.h"
#include "SyncMenu.h"
#include "SyncProtocol.h"
#include "SyncServer.h"
#include "TimerSchedule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int Tempo = 120;
constexpr int Unit = 4;
constexpr double BeatMs = 60000.0 / Tempo * 4 / Unit;
constexpr int Pollers = velmora::MaxSyncConnections - 2;

double nowMs()
{
    return velmora::SteadyClock().nowMs();
}

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<velmora::MidiSystem> recordingSystem(velmora::RecordingMidiOutput*& recorder)
{
    auto output = std::make_unique<velmora::RecordingMidiOutput>();
    recorder = output.get();
    std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
    outputs.push_back(std::move(output));
    return std::make_unique<velmora::MidiSystem>(std::move(outputs));
}

void printOnsets(const velmora::RecordingMidiOutput& recorder)
{
    for (const auto& m : recorder.messages())
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
            std::printf(
                "onset %.4f\n",
                std::chrono::duration<double, std::milli>(m.time.time_since_epoch()).count());
}

// Lets the window finish its first full paint, as it has long before a user
// starts anything.
void settle()
{
    QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The serving copy: plays until its standard input closes, then prints its onsets.
int runServer(quint16 port)
{
    velmora::RecordingMidiOutput* recorder = nullptr;
    auto system = recordingSystem(recorder);
    velmora::LiveSettings settings;
    TMainForm form(*system, settings, QStringLiteral(VELMORA_RUNTIME_DIR));
    form.show();
    form.activateWindow();
    settle();
    velmora::BeatClock& clock = form.clock();
    clock.SetDown(Unit);
    clock.SetTempo(Tempo);
    // As the window's sync connection serves: from the published state, on the
    // server's own thread.
    velmora::SyncServer server([&clock] { return clock.Snapshot(); }, port);
    if (const std::optional<QString> error = server.listen()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(*error));
        return 1;
    }
    const double cpu0 = cpuSeconds();
    const double wall0 = nowMs();
    clock.PlayLabelClick();
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    QCoreApplication::exec();
    clock.StopLabelClick();
    const double cpu = (cpuSeconds() - cpu0) / ((nowMs() - wall0) / 1000.0) * 100.0;
    printOnsets(*recorder);
    std::printf("cpu %.2f\n", cpu);
    server.close();
    return 0;
}

// A following copy: connects, follows for the given time, then prints its onsets
// and the window of time it followed.
int runClient(quint16 port, int seconds)
{
    velmora::RecordingMidiOutput* recorder = nullptr;
    auto system = recordingSystem(recorder);
    velmora::LiveSettings settings;
    TMainForm form(*system, settings, QStringLiteral(VELMORA_RUNTIME_DIR));
    velmora::DialogQuestions questions;
    TInputForm input(questions, QStringLiteral(VELMORA_RUNTIME_DIR));
    // The follower as the environment chooses it, as in the application.
    velmora::SyncConnection sync(form, input, port);
    form.show();
    form.activateWindow();
    settle();

    sync.menu().connectTo(QStringLiteral("127.0.0.1"));
    {
        QTimer wait;
        QObject::connect(&wait, &QTimer::timeout, [&] {
            if (sync.Client().isConnected()) QCoreApplication::quit();
        });
        wait.start(5);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, qApp, &QCoreApplication::quit);
        giveUp.start(10000);
        QCoreApplication::exec();
    }
    if (!sync.Client().isConnected()) {
        std::fprintf(stderr, "client: could not connect\n");
        return 1;
    }
    const double from = nowMs();
    const double cpu0 = cpuSeconds();
    std::printf("following\n");
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double to = nowMs();
    const double cpu = (cpuSeconds() - cpu0) / ((to - from) / 1000.0) * 100.0;
    sync.Client().disconnectFromServer();
    printOnsets(*recorder);
    std::printf("window %.4f %.4f\ncpu %.2f\n", from, to, cpu);
    return 0;
}

// ---------------------------------------------------------------------------
// The measuring side

using velmora::bench::Spread;
using velmora::bench::spreadOf;

// Deviations of onsets from the least-squares grid through them (beats that were
// not heard leave a gap in the grid rather than shifting it).
Spread gridDeviation(const std::vector<double>& t)
{
    if (t.size() < 3) return {};
    std::vector<double> index;
    for (double x : t)
        index.push_back(std::round((x - t.front()) / BeatMs));
    const double n = double(t.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        sx += index[i];
        sy += t[i];
        sxx += index[i] * index[i];
        sxy += index[i] * t[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    std::vector<double> dev;
    for (std::size_t i = 0; i < t.size(); ++i)
        dev.push_back(std::abs(t[i] - (offset + slope * index[i])));
    return spreadOf(dev);
}

std::vector<double> within(const std::vector<double>& t, double from, double to)
{
    std::vector<double> out;
    for (double x : t)
        if (x >= from && x <= to) out.push_back(x);
    return out;
}

struct ChildOutput
{
    std::vector<double> onsets;
    double from = 0, to = 0, cpu = 0;
};

ChildOutput parseChild(const QByteArray& text)
{
    ChildOutput out;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "onset") out.onsets.push_back(w.value(1).toDouble());
        if (w.value(0) == "window") {
            out.from = w.value(1).toDouble();
            out.to = w.value(2).toDouble();
        }
        if (w.value(0) == "cpu") out.cpu = w.value(1).toDouble();
    }
    return out;
}

bool waitForLine(QProcess& process, const QByteArray& line, int timeoutMs)
{
    const double until = nowMs() + timeoutMs;
    while (nowMs() < until) {
        while (process.canReadLine())
            if (process.readLine().trimmed() == line) return true;
        if (process.state() == QProcess::NotRunning) return false;
        process.waitForReadyRead(100);
    }
    return false;
}

// One plain client: requests every 20 ms on its own schedule, each reply timed
// from the request's send to its last byte read.
void poll(quint16 port, double startMs, double endMs, std::vector<double>& latencies,
          std::atomic<int>& failures)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ++failures;
        ::close(fd);
        return;
    }
    std::string pending;
    char buffer[4096];
    const auto readUntil = [&](const std::string& end) {
        while (pending.size() < end.size() ||
               pending.compare(pending.size() - end.size(), end.size(), end) != 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, std::size_t(n));
        }
        pending.clear();
        return true;
    };
    if (!readUntil("\r\n\r\n")) {
        ++failures;
        ::close(fd);
        return;
    }
    for (double next = startMs; next < endMs; next += velmora::SyncPollIntervalMs) {
        velmora::SteadyClock().sleepUntilMs(next);
        const double sent = nowMs();
        if (::write(fd, "t\n", 2) != 2 || !readUntil("\"\r\n")) {
            ++failures;
            break;
        }
        latencies.push_back(nowMs() - sent);
    }
    ::close(fd);
}

void printStats(const char* what, const Spread& s, const char* unit)
{
    std::printf("%-44s p50 %7.3f  p99 %7.3f  max %7.3f ms  (%zu %s)\n", what, s.p50, s.p99, s.max,
                s.n, unit);
}

int runBench(int seconds)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();

    QTemporaryDir runtimeDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    const QString self = QCoreApplication::applicationFilePath();

    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(self, {"--role", "server", "--port", QString::number(port)});
    if (!waitForLine(server, "ready", 30000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    // The server alone, after a second to settle into its beat.
    const double aloneFrom = nowMs() + 1000;
    QThread::msleep(1000 + unsigned(seconds) * 1000);
    const double aloneTo = nowMs();

    // Twelve clients: the two copies, then the ten pollers on their own phases.
    QProcess copies[2];
    const char* followers[2] = {"literal", "predictive"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment e = env;
        e.insert(QString::fromLatin1(velmora::SyncFollowerVariable),
                 QString::fromLatin1(followers[i]));
        copies[i].setProcessEnvironment(e);
        copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copies[i].start(self, {"--role", "client", "--port", QString::number(port), "--seconds",
                               QString::number(seconds + 2)});
    }
    for (QProcess& copy : copies)
        if (!waitForLine(copy, "following", 30000)) {
            std::fprintf(stderr, "a copy could not follow\n");
            return 1;
        }
    const double pollFrom = nowMs() + 100;
    const double pollTo = pollFrom + seconds * 1000.0 + 1000;
    std::vector<std::vector<double>> latencies(Pollers);
    std::atomic<int> failures{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < Pollers; ++i)
        pollers.emplace_back(poll, port, pollFrom + i * 1.7, pollTo, std::ref(latencies[i]),
                             std::ref(failures));
    for (std::thread& t : pollers)
        t.join();
    ChildOutput followed[2];
    for (int i = 0; i < 2; ++i) {
        copies[i].waitForFinished(30000);
        followed[i] = parseChild(copies[i].readAllStandardOutput());
    }
    server.closeWriteChannel();
    server.waitForFinished(30000);
    const ChildOutput served = parseChild(server.readAllStandardOutput());

    // All twelve run from the pollers' first second until the first copy leaves.
    const double loadedFrom = pollFrom + 1000;
    const double loadedTo = std::min({pollTo, followed[0].to, followed[1].to});

    std::vector<double> allLatencies;
    for (const auto& l : latencies)
        allLatencies.insert(allLatencies.end(), l.begin(), l.end());

    std::printf("sync bench: server in free play at %d/%d, %d s alone, then %d clients at 50 Hz "
                "on loopback for %d s (%d pollers, a literal and a predictive copy)\n",
                Tempo, Unit, seconds, velmora::MaxSyncConnections, seconds, Pollers);
    if (failures) std::printf("!! %d pollers failed\n", failures.load());
    printStats("reply latency", spreadOf(allLatencies), "replies");
    printStats("server onset deviation, alone",
               gridDeviation(within(served.onsets, aloneFrom, aloneTo)), "beats");
    const std::vector<double> loadedServer = within(served.onsets, loadedFrom, loadedTo);
    printStats("server onset deviation, with 12 clients", gridDeviation(loadedServer), "beats");

    Spread offsets[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<double> size, signedOffsets;
        for (double c : within(followed[i].onsets, loadedFrom, loadedTo)) {
            const auto nearest = std::min_element(
                served.onsets.begin(), served.onsets.end(),
                [c](double a, double b) { return std::abs(a - c) < std::abs(b - c); });
            if (nearest == served.onsets.end()) continue;
            signedOffsets.push_back(c - *nearest);
            size.push_back(std::abs(c - *nearest));
        }
        offsets[i] = spreadOf(size);
        double mean = 0;
        for (double o : signedOffsets)
            mean += o;
        mean /= std::max<std::size_t>(signedOffsets.size(), 1);
        const std::string what = std::string("client offset from server, ") + followers[i];
        std::printf("%-44s p50 %7.3f  p99 %7.3f  max %7.3f ms  (%zu of %zu beats, mean %+.3f ms)\n",
                    what.c_str(), offsets[i].p50, offsets[i].p99, offsets[i].max, offsets[i].n,
                    loadedServer.size(), mean);
    }
    std::printf("%-44s p50 %7.1fx  p99 %7.1fx\n", "literal / predictive",
                offsets[0].p50 / std::max(offsets[1].p50, 1e-3),
                offsets[0].p99 / std::max(offsets[1].p99, 1e-3));
    std::printf("%-44s server %.1f %%, literal copy %.1f %%, predictive copy %.1f %%\n", "cpu",
                served.cpu, followed[0].cpu, followed[1].cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QString role;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--role") == 0) role = QString::fromLatin1(argv[i + 1]);

    const auto options = [](QCommandLineParser& parser) {
        parser.addOptions({{"seconds", "seconds alone, and again with the clients", "N", "60"},
                           {"role", "internal: server or client", "R"},
                           {"port", "internal: the server's port", "P"}});
    };
    if (role.isEmpty()) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        parser.addHelpOption();
        options(parser);
        parser.process(app);
        return runBench(std::max(parser.value("seconds").toInt(), 1));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    options(parser);
    parser.process(app);
    const auto port = quint16(parser.value("port").toUInt());
    if (role == "server") return runServer(port);
    return runClient(port, std::max(parser.value("seconds").toInt(), 1));
}
