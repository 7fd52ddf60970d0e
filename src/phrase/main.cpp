// velmora-phrase: plays a phrase of the note language through Velmora's MIDI
// generator, renders it to a WAV file or writes it as a standard MIDI file.
// See velmora-phrase --help.

#include "MidiGen.h"
#include "MidiSystem.h"
#include "OfflineRender.h"
#include "PhraseOptions.h"
#include "PhraseSchedule.h"
#include "StandardMidiFile.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmora;

namespace {

// ExitFailed is for failures at run time (device, writing, rendering); ExitUsage is for what the
// caller got wrong: parsing, an unknown device, a phrase with no notes, endless loops for a file.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// The last notes of a synthesizer fade after their note off; cutting the
// process short at the note off would clip them.
constexpr int FadeMilliseconds = 800;
// The same 800 ms as seconds, handed to the offline render so the WAV keeps the tail after the
// last message.
constexpr double FadeSeconds = FadeMilliseconds / 1000.0;

QTextStream& err()
{
    // Built on first use and shared by fail and the overflow warning; Qt::endl flushes it.
    static QTextStream stream(stderr);
    return stream;
}

// Prints the message with the tool's prefix and returns `code`, so callers can write `return
// fail(...)`.
int fail(int code, const QString& message)
{
    err() << "velmora-phrase: " << message << Qt::endl;
    return code;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit. A failed open, a
    // short write or a failed commit leaves any old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

void printEvents(std::span<const StreamEvent> buffer)
{
    QTextStream out(stdout);
    out << "  tick      ms  message\n";
    quint64 tick = 0;
    for (const StreamEvent& e : buffer) {
        // Deltas add up to an absolute tick, and the millisecond column is the tick times 10.
        // Example: deltas 0, 50, 25 give ticks 0, 50, 75 and 0, 500, 750 ms.
        tick += e.delta;
        const ShortMessage m = decodeShortMessage(e.event);
        out << QString::number(tick).rightJustified(6)
            << QString::number(tick * 10).rightJustified(8) << " ";
        for (std::uint8_t b : m.view())
            out << ' ' << QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        out << '\n';
    }
}

int listDevices()
{
    const auto system = MidiSystem::createDefault();
    QTextStream out(stdout);
    // The ids listed are the numbers --device takes.
    for (int id = 0; id < system->deviceCount(); ++id)
        out << QString::number(id).rightJustified(3) << "  " << system->deviceName(id) << '\n';
    return 0;
}

// Ctrl+C while a phrase repeats ends it the way Stop does, so that no note is
// left hanging on an external synthesizer; a second Ctrl+C ends the process.
int g_interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    // Writing one byte is all the handler does; generator.Stop runs later in the event loop, when
    // the notifier reads the byte. Restoring SIG_DFL lets a second Ctrl+C end the process at once.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_interruptPipe[1], &byte, 1);
    std::signal(SIGINT, SIG_DFL);
}

int play(TMidiGen& generator, MidiSystem& system, const PhraseToolOptions& options)
{
    // SetDevice fails for an id that names no device, which is a usage error.
    if (!generator.SetDevice(options.device))
        return fail(ExitUsage, QStringLiteral("there is no device %1 (velmora-phrase --list shows "
                                              "the devices)")
                                   .arg(options.device));
    if (!generator.MidiAvailable()) {
        // A negative device means the default one, reported as device 0.
        const int id = options.device < 0 ? 0 : options.device;
        QString why =
            QStringLiteral("device %1 (%2) cannot be opened").arg(id).arg(system.deviceName(id));
        if (id == 0)
            why += QStringLiteral(": the built-in synthesizer needs a General MIDI soundfont and "
                                  "an audio output (--wav renders without one)");
        return fail(ExitFailed, why);
    }

    QSocketNotifier* interrupted = nullptr;
    // If the socket pair cannot be made, SIGINT is not caught and Ctrl+C keeps its default action.
    // The notifier is parented to the application and lives until exit.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_interruptPipe) == 0) {
        interrupted = new QSocketNotifier(g_interruptPipe[0], QSocketNotifier::Read,
                                          QCoreApplication::instance());
        QObject::connect(interrupted, &QSocketNotifier::activated, &generator, [&generator] {
            char byte;
            // Reading the byte keeps the notifier from firing again for the same interrupt.
            [[maybe_unused]] const auto read = ::read(g_interruptPipe[0], &byte, 1);
            generator.Stop();
        });
        std::signal(SIGINT, onInterrupt);
    }

    // Whether the phrase ends or Ctrl+C stops it, the loop quits only after the fade, so the last
    // notes ring out; the connection is made before the play starts.
    QObject::connect(&generator, &TMidiGen::playingChanged, &generator, [](bool playing) {
        if (!playing) QTimer::singleShot(FadeMilliseconds, QCoreApplication::quit);
    });
    if (!generator.PlayString(options.phrase))
        return fail(ExitFailed, QStringLiteral("the phrase could not be started on the device"));
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // `parsed` holds either the error text or the options.
    const auto parsed = parsePhraseToolOptions(QCoreApplication::arguments().mid(1));
    if (const auto* error = std::get_if<QString>(&parsed)) return fail(ExitUsage, *error);
    const auto& options = std::get<PhraseToolOptions>(parsed);

    switch (options.action) {
    case PhraseToolOptions::Action::Help:
        QTextStream(stdout) << phraseToolHelp();
        return 0;
    case PhraseToolOptions::Action::List:
        return listDevices();
    case PhraseToolOptions::Action::Run:
        break;
    }

    // The phrase is read before any device is touched: a generator on no
    // device builds the buffer, which also serves the files.
    MidiSystem noDevices({});
    TMidiGen builder(noDevices);
    options.applyTo(builder);
    // One buffer serves the event listing, the checks and both files; it is empty when no item of
    // the phrase parses.
    const std::vector<StreamEvent> buffer = builder.buildStringBuffer(options.phrase);
    if (buffer.empty())
        return fail(ExitUsage, QStringLiteral("the phrase \"%1\" gives no notes: no item reads as "
                                              "start;note;length (see velmora-phrase --help)")
                                   .arg(options.phrase));
    // A full buffer is only warned about, and the run goes on with the events it holds.
    if (buffer.size() >= MaxStreamEvents)
        err() << "velmora-phrase: the phrase reaches the " << MaxStreamEvents
              << " events one play can hold; what follows is left out" << Qt::endl;

    if (options.printEvents) printEvents(buffer);
    if (options.plays()) {
        // Playing uses a second generator with the same options on the real devices; the builder's
        // buffer is not handed to it.
        const auto system = MidiSystem::createDefault();
        TMidiGen generator(*system);
        options.applyTo(generator);
        return play(generator, *system, options);
    }

    // Zero loops repeat without end, which no file can hold.
    if (builder.Loops() == 0)
        return fail(ExitUsage, QStringLiteral("--loops 0 repeats without end; give a number of "
                                              "passes for a file"));
    // The MIDI file and the WAV are built from the same timed messages, with the loops unrolled.
    const auto messages = scheduleBuffer(buffer, builder.Loops());
    if (!options.midFile.isEmpty()) {
        // The MIDI file is written first, and a failure there returns before any WAV is rendered;
        // the phrase text becomes the track name.
        if (const auto error =
                writeFile(options.midFile, standardMidiFileBytes(messages, options.phrase)))
            return fail(ExitFailed, *error);
    }
    if (!options.wavFile.isEmpty()) {
        const auto sound = renderOffline(messages, options.soundFont, FadeSeconds);
        if (const auto* error = std::get_if<QString>(&sound)) return fail(ExitFailed, *error);
        if (const auto error = writeFile(options.wavFile, wavBytes(std::get<RenderedSound>(sound))))
            return fail(ExitFailed, *error);
    }
    return 0;
}
