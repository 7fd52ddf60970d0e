/*
 * Tests the phrase tool in two ways. parsePhraseToolOptions and applyTo are called directly on
 * command lines, to check what reaches PhraseToolOptions and a TMidiGen. The built executable is
 * also started through QProcess, to check its exit codes, its messages and the WAV it renders. A
 * Standard MIDI File is written out by hand from a generator buffer and compared byte for byte
 * with standardMidiFileBytes over scheduleBuffer. The rendering test skips when findSoundFont
 * finds no soundfont.
 */
#include "FluidSynthOutput.h"
#include "MidiGen.h"
#include "MidiSystem.h"
#include "PhraseOptions.h"
#include "PhraseSchedule.h"
#include "StandardMidiFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velmora;

namespace {

// One command line for the parameterised test. It carries either the expected error text or a
// check run on the parsed options and the generator they were applied to.
struct OptionCase
{
    QStringList arguments;
    // Empty when the arguments are accepted.
    QString error;
    // Left empty for refused arguments; the test returns before it would call it.
    std::function<void(const PhraseToolOptions&, const TMidiGen&)> check = {};
};

// gtest prints each parameter with this, so a failing case shows its command line.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.arguments.join(QLatin1Char(' ')).toStdString();
}

class ToolOptions : public ::testing::TestWithParam<OptionCase>
{
};

struct ToolRun
{
    // Stays -1 after a crash or a kill, so those never pass as exit code 0.
    int exitCode = -1;
    QString standardError;
};

// Starts the executable whose path the build passes in VELMORA_PHRASE_TOOL, and returns its exit
// code and all it wrote to standard error.
ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(VELMORA_PHRASE_TOOL), arguments);
    // After 60 s the tool is killed and waited for again, so the QProcess is not destroyed while
    // the process still runs. A killed process reports CrashExit, so the code becomes -1.
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

// The 16-bit PCM stereo samples of a WAV file, mixed to one channel.
struct Wav
{
    int rate = 0;
    std::vector<float> samples;
};

// Accepts only a 44-byte header with the data chunk right after a 16-byte fmt chunk. Any other
// file, or a data size past the file's end, gives a Wav with rate 0, which the callers check.
Wav readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    if (data.size() < 44 || !data.startsWith("RIFF") || data.mid(8, 8) != "WAVEfmt ") return {};
    const auto u16 = [&data](int at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&data](int at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    // Format 1 is PCM; the file must also have 2 channels and 16 bits per sample, read at their
    // fixed offsets in that header.
    if (u16(20) != 1 || u16(22) != 2 || u16(34) != 16 || data.mid(36, 4) != "data") return {};
    Wav wav;
    wav.rate = int(u32(24));
    // Each stereo frame is 4 bytes: two 16-bit samples.
    const qsizetype frames = qsizetype(u32(40)) / 4;
    if (44 + frames * 4 > data.size()) return {};
    for (qsizetype f = 0; f < frames; ++f) {
        const auto left = qFromLittleEndian<qint16>(data.constData() + 44 + 4 * f);
        const auto right = qFromLittleEndian<qint16>(data.constData() + 46 + 4 * f);
        // Keeps the louder of the two channels, so full scale maps to 1.0.
        wav.samples.push_back(float(std::max(std::abs(int(left)), std::abs(int(right)))) /
                              32767.0f);
    }
    return wav;
}

} // namespace

TEST_P(ToolOptions, AreReadOrRefusedWithAReason)
{
    const OptionCase& c = GetParam();
    const auto parsed = parsePhraseToolOptions(c.arguments);
    // For refused lines only a substring of the message is checked, so the wording around it can
    // change.
    if (!c.error.isEmpty()) {
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_TRUE(std::get<QString>(parsed).contains(c.error))
            << std::get<QString>(parsed).toStdString();
        return;
    }
    ASSERT_TRUE(std::holds_alternative<PhraseToolOptions>(parsed))
        << std::get<QString>(parsed).toStdString();
    const auto& options = std::get<PhraseToolOptions>(parsed);
    // A generator over an empty device list; only its properties are read back.
    MidiSystem noDevices({});
    TMidiGen gen(noDevices);
    options.applyTo(gen);
    c.check(options, gen);
}

// The accepted lines check the defaults (piano, one loop, device -1, playing) and that a number or
// a name picks an instrument. The refused ones pair each bad value with part of its message,
// including a phrase split over three arguments.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ToolOptions,
    ::testing::Values(
        OptionCase{{"C,E,G"},
                   {},
                   [](const PhraseToolOptions& o, const TMidiGen& g) {
                       EXPECT_EQ(o.phrase, "C,E,G");
                       EXPECT_TRUE(o.plays());
                       EXPECT_EQ(o.device, -1);
                       EXPECT_EQ(g.Instrument(), mgAcousticGrandPiano);
                       EXPECT_EQ(g.Loops(), 1u);
                   }},
        OptionCase{{"--volume", "30", "--channel", "10", "--octave", "6", "--duration", "25",
                    "--loops", "0", "--pan", "-50", "--pitch-bend", "-120", "--sustain", "C"},
                   {},
                   [](const PhraseToolOptions&, const TMidiGen& g) {
                       EXPECT_EQ(g.Volume(), 30);
                       EXPECT_EQ(g.Channel(), mgCh10);
                       EXPECT_EQ(g.Octave(), 6);
                       EXPECT_EQ(g.Duration(), 25u);
                       EXPECT_EQ(g.Loops(), 0u);
                       EXPECT_EQ(g.Pan(), -50);
                       EXPECT_EQ(g.PitchBend(), -120);
                       EXPECT_TRUE(g.Sustain());
                   }},
        OptionCase{{"--instrument", "40", "C"},
                   {},
                   [](const PhraseToolOptions&, const TMidiGen& g) {
                       EXPECT_EQ(g.Instrument(), mgViolin);
                   }},
        OptionCase{{"--instrument", "side stick", "C"},
                   {},
                   [](const PhraseToolOptions&, const TMidiGen& g) {
                       EXPECT_EQ(g.Instrument(), mgSideStick);
                   }},
        OptionCase{{"--instrument", "Vibraslap", "C"},
                   {},
                   [](const PhraseToolOptions&, const TMidiGen& g) {
                       EXPECT_EQ(g.Instrument(), mgVibraslap);
                   }},
        OptionCase{{"--device", "2", "--wav", "out.wav", "--mid", "out.mid", "C"},
                   {},
                   [](const PhraseToolOptions& o, const TMidiGen&) {
                       EXPECT_EQ(o.device, 2);
                       EXPECT_EQ(o.wavFile, "out.wav");
                       EXPECT_EQ(o.midFile, "out.mid");
                       EXPECT_FALSE(o.plays());
                   }},
        OptionCase{{"--list"},
                   {},
                   [](const PhraseToolOptions& o, const TMidiGen&) {
                       EXPECT_EQ(o.action, PhraseToolOptions::Action::List);
                   }},
        OptionCase{{"--volume", "101", "C"}, "--volume needs a whole number in 0..100"},
        OptionCase{{"--channel", "0", "C"}, "--channel needs a whole number in 1..16"},
        OptionCase{{"--octave", "four", "C"}, "\"four\""},
        OptionCase{{"--instrument", "175", "C"}, "--instrument needs 0..174"},
        OptionCase{{"--instrument", "Kazoo", "C"}, "\"Kazoo\""},
        OptionCase{{"--device", "x", "C"}, "--device needs a device number"},
        OptionCase{{"--bogus", "C"}, "bogus"},
        OptionCase{{"C", "E", "G"}, "one argument, in quotes: \"C E G\""},
        OptionCase{{"--volume", "50"}, "no phrase given"}));

TEST(PhraseTool, WritesAStandardMidiFileOfTheGeneratorsBuffer)
{
    MidiSystem noDevices({});
    TMidiGen gen(noDevices);
    const QString phrase = QStringLiteral("N60;25,200;N62");
    const auto buffer = gen.buildStringBuffer(phrase);
    const QByteArray file = standardMidiFileBytes(scheduleBuffer(buffer, 1), phrase);

    // Written out by hand: each event a delta (variable length) and its bytes.
    const QByteArray preamble = QByteArray::fromHex("00b07900 00b97900 00b06400 00b06500"
                                                    "00b0060c 00b0647f 00b0657f 00b00a40"
                                                    "00b90a40 00b00100 00b0077f 00b9077f"
                                                    "00b04000 00b05b00 00b05d00");
    // The phrase is 14 characters, hence the length byte 0x0e before it. The delta 175 is written
    // as a variable-length number: 175 = 1×128 + 47, giving 0x81 then 0x2F.
    const QByteArray track = QByteArray::fromHex("00ff030e") + phrase.toLatin1() +
                             QByteArray::fromHex("00ff510307a120") + preamble +
                             QByteArray::fromHex("00c000"     // the piano
                                                 "00903c7f"   // N60 at 0
                                                 "19903c00"   // its end 25 ticks later
                                                 "812f903e7f" // N62 200 ticks after N60: 175
                                                 "19903e00"   // the length 25 carries on
                                                 "00ff2f00");
    // The chunk length is the track's byte count, written as eight hex digits, big-endian.
    const QByteArray expected =
        QByteArray::fromHex("4d546864 00000006 0000 0001 0032 4d54726b") +
        QByteArray::fromHex(QByteArray::number(track.size(), 16).rightJustified(8, '0')) + track;
    EXPECT_EQ(file.toHex().toStdString(), expected.toHex().toStdString());

    // Two loops: the second pass follows the last event of the first at once.
    const auto twice = scheduleBuffer(buffer, 2);
    ASSERT_EQ(twice.size(), 2 * buffer.size());
    // The first pass ends at tick 225, at N62's end (200 + 25). The second pass starts there and
    // ends at 2 × 225 = 450.
    EXPECT_EQ(twice[buffer.size()].tick, 225u);
    EXPECT_EQ(twice.back().tick, 450u);
}

// The executable as a user runs it: percussion clicks at gaps of 10, 30 and
// 60 ticks, twice, rendered offline; the onsets in the file fall where the
// gaps put them (the second pass 150 ticks later, after the last note's end).
TEST(PhraseTool, RendersAPhraseToWavWithItsOnsetsAtTheirTimes)
{
    if (FluidSynthOutput::findSoundFont().isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont found (Debian: timgm6mb-soundfont)";
    QTemporaryDir dir;
    const QString wavPath = dir.filePath(QStringLiteral("clicks.wav"));
    // Key 37 on channel 10 is a click. The expected onsets imply 10 ms per tick, so gaps of 10, 30
    // and 60 ticks put the clicks at 0.1, 0.4 and 1.0 s.
    const ToolRun run =
        runTool({"--wav", wavPath, "--channel", "10", "--loops", "2", "10;N37, 30;N37, 60;N37"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    const Wav wav = readWav(wavPath);
    ASSERT_GT(wav.rate, 0) << "not a 16-bit stereo PCM file";
    const double seconds = double(wav.samples.size()) / wav.rate;
    EXPECT_NEAR(seconds, 3.0 + 0.8, 0.01) << "two passes of 1.5 s and the fade";

    const float peak = *std::max_element(wav.samples.begin(), wav.samples.end());
    ASSERT_GT(peak, 0.05f) << "the clicks are audible";
    std::vector<double> onsets;
    // After each onset f jumps 0.2 s (plus the loop's own step), so a click's decay is not counted
    // as another onset. The shortest gap is 0.3 s, so no click is jumped over.
    const auto skip = std::size_t(0.2 * wav.rate); // a click has faded before the next one
    for (std::size_t f = 0; f < wav.samples.size(); ++f) {
        if (wav.samples[f] < 0.1f * peak) continue;
        onsets.push_back(double(f) / wav.rate);
        f += skip;
    }
    // The second pass is 1.5 s later: 1.6, 1.9 and 2.5 s.
    const std::vector<double> expected = {0.1, 0.4, 1.0, 1.6, 1.9, 2.5};
    ASSERT_EQ(onsets.size(), expected.size());
    // Each onset must fall within 3 ms of its time.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(onsets[i], expected[i], 0.003) << "onset " << i;
}

TEST(PhraseTool, ExplainsWhatItCannotDo)
{
    QTemporaryDir dir;
    // Going by these cases, refused arguments or phrases end with exit code 2, and a file that
    // cannot be written ends with 1.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString says;
    } cases[] = {
        {{"c e g"}, 2, "the phrase \"c e g\" gives no notes"},
        {{"--device", "99", "C"}, 2, "there is no device 99"},
        {{"--wav", dir.filePath("x.wav"), "--loops", "0", "C"}, 2, "--loops 0"},
        {{"--mid", dir.filePath("missing/x.mid"), "C"}, 1, "cannot write"},
        {{"--volume", "-1", "C"}, 2, "--volume needs"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.standardError.contains(c.says))
            << c.arguments.join(' ').toStdString() << ": " << run.standardError.toStdString();
    }
    // The --wav run refused for --loops 0 leaves no file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.wav")));
}
