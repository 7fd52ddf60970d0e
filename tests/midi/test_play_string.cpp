#include "MidiGen.h"
#include "MidiTestSupport.h"
#include "PlayString.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace velmora;
using velmora::test::decodeAll;
using velmora::test::Ev;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t PreambleEvents = 15;

struct PhraseCase
{
    const char* phrase;
    int channel;
    std::vector<Ev> events; // after the preamble; empty: the phrase gives no records
    bool chord;
};

void PrintTo(const PhraseCase& c, std::ostream* os)
{
    *os << '"' << c.phrase << "\" on channel index " << c.channel;
}

// Octave 4, Duration 50, the grand piano: the generator's defaults.
std::vector<Ev> buffered(const char* phrase, int channel, bool* chord = nullptr)
{
    GeneratorSettings settings;
    settings.channel = channel;
    const Phrase p =
        parsePlayString(QString::fromUtf8(phrase), {4, 50, mgAcousticGrandPiano, channel});
    if (chord) *chord = p.chord;
    if (p.records.empty()) return {};
    const auto all = decodeAll(buildStreamBuffer(settings, p.records, p.chord));
    return {all.begin() + PreambleEvents, all.end()};
}

const Ev Piano{0, {0xC0, 0x00}};

Ev on(quint32 delta, int key, int status = 0x90)
{
    return {delta, {std::uint8_t(status), std::uint8_t(key), 0x7F}};
}
Ev off(quint32 delta, int key, int status = 0x90)
{
    return {delta, {std::uint8_t(status), std::uint8_t(key), 0x00}};
}

class PhraseTable : public ::testing::TestWithParam<PhraseCase>
{
};

} // namespace

TEST_P(PhraseTable, GivesItsBuffer)
{
    const PhraseCase& c = GetParam();
    bool chord = false;
    EXPECT_EQ(buffered(c.phrase, c.channel, &chord), c.events);
    EXPECT_EQ(chord, c.chord);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, PhraseTable,
    ::testing::Values(
        // Without starts everything sounds together, for the generator's 50 ticks.
        PhraseCase{"C,E,G",
                   mgCh01,
                   {Piano, on(0, 48), on(0, 52), on(0, 55), off(50, 48), off(0, 52), off(0, 55)},
                   true},
        // Blanks go before the items are split: "CEG" is no note.
        PhraseCase{"c e g", mgCh01, {}, true},
        // Starts are gaps, and an omitted start and length repeat the last ones.
        PhraseCase{
            "0;C4;100,100;D,E",
            mgCh01,
            {Piano, on(0, 48), off(100, 48), on(0, 50), off(100, 50), on(0, 52), off(100, 52)},
            false},
        // The written octave carries on to the next name.
        PhraseCase{"C#5, D-", mgCh01, {Piano, on(0, 61), on(0, 61), off(50, 61), off(0, 61)}, true},
        PhraseCase{"N60;25", mgCh01, {Piano, on(0, 60), off(25, 60)}, true},
        // A program change of the phrase replaces the instrument's, and sorts
        // first wherever it was written.
        PhraseCase{"I40, C4", mgCh01, {{0, {0xC0, 40}}, on(0, 48), off(50, 48)}, true},
        PhraseCase{"C4, I40", mgCh01, {{0, {0xC0, 40}}, on(0, 48), off(50, 48)}, true},
        // A percussion instrument moves the notes to channel 10 as its own key.
        PhraseCase{"I130, C4, 50;D4",
                   mgCh01,
                   {{0, {0xC9, 0x7F}},
                    on(0, 37, 0x99),
                    off(50, 37, 0x99),
                    on(0, 37, 0x99),
                    off(50, 37, 0x99)},
                   false},
        // Note 131 is out of range, but its octave 10 is taken.
        PhraseCase{"B10", mgCh01, {}, true},
        PhraseCase{"B10, C", mgCh01, {Piano, on(0, 120), off(50, 120)}, true},
        PhraseCase{"C4,,D4", mgCh01, {Piano, on(0, 48), on(0, 50), off(50, 48), off(0, 50)}, true},
        // An item of control characters only ends the phrase.
        PhraseCase{"C4,\t,D4", mgCh01, {Piano, on(0, 48), off(50, 48)}, true},
        // On channel 10 instrument items are ignored and notes are keys.
        PhraseCase{
            "I5, N38", mgCh10, {{0, {0xC9, 0x00}}, on(0, 38, 0x99), off(50, 38, 0x99)}, true},
        // A length of 0 keeps the current length...
        PhraseCase{"C4;30, E4;0, G4",
                   mgCh01,
                   {Piano, on(0, 48), on(0, 52), on(0, 55), off(30, 48), off(0, 52), off(0, 55)},
                   true},
        // ...which before any length is given is the generator's Duration.
        PhraseCase{
            "C4;0, E4;70", mgCh01, {Piano, on(0, 48), on(0, 52), off(50, 48), off(20, 52)}, false},
        // Fields that do not parse: a bad start, a name outside the table, an
        // octave past 10, an instrument past 174, a signed length.
        PhraseCase{"1x;C4, E+4, C11, I175, C4;-5, N128", mgCh01, {}, false}));

TEST(PlayString, OnlyAChordOfEqualNotesBends)
{
    test::RecordingSystem devices;
    TMidiGen gen(*devices.system);
    gen.SetPitchBend(120);

    const auto chord = decodeAll(gen.buildStringBuffer(QStringLiteral("C,E,G")));
    const auto isBend = [](const Ev& e) { return e.bytes[0] == 0xE0; };
    const auto firstBend = std::find_if(chord.begin(), chord.end(), isBend);
    ASSERT_NE(firstBend, chord.end());
    EXPECT_EQ(std::count_if(chord.begin(), chord.end(), isBend), 50);
    EXPECT_EQ(firstBend->delta, 1u);
    // The bend leads up to the first note off, 8192 + 50 × 163 = 16342 at its top.
    const auto lastBend = firstBend + 49;
    EXPECT_EQ(lastBend->bytes, (Bytes{0xE0, 16342 & 0x7F, 16342 >> 7}));
    EXPECT_EQ(*(lastBend + 1), off(50, 48));
    EXPECT_EQ(*(firstBend - 1), on(0, 55));

    for (const char* notChord : {"0;C4;50,50;E4", "C4;50, E4;60"}) {
        const auto melody = decodeAll(gen.buildStringBuffer(QString::fromUtf8(notChord)));
        ASSERT_FALSE(melody.empty()) << notChord;
        EXPECT_EQ(std::count_if(melody.begin(), melody.end(), isBend), 0) << notChord;
    }
}

TEST(PlayString, APhraseLongerThanOneBufferPlaysWhatFits)
{
    test::RecordingSystem devices;
    TMidiGen gen(*devices.system);
    // 3000 notes: 6000 events and the preamble, where a buffer holds 5461.
    QStringList items;
    for (int i = 0; i < 3000; ++i)
        items << QStringLiteral("N%1;1").arg(40 + i % 40);
    const QString phrase = items.join(QLatin1Char(','));

    const Phrase parsed = parsePlayString(phrase, {});
    EXPECT_EQ(parsed.records.size(), 6000u);
    ASSERT_TRUE(gen.PlayString(phrase));
    ASSERT_TRUE(QTest::qWaitFor([&gen] { return gen.state() == MidiGenState::Idle; }, 10000));

    const auto played = gen.lastBuffer();
    ASSERT_EQ(played.size(), MaxStreamEvents);
    // The first events stand as built; the ones past the limit are left out.
    const auto events = decodeAll(played);
    EXPECT_EQ(events[16], on(0, 40));
    EXPECT_EQ(events[PreambleEvents + 1 + 2999], on(0, 40 + 2999 % 40)) << "the last note on";
    EXPECT_EQ(events.back(), off(0, 40 + (5461 - 16 - 3000 - 1) % 40)) << "the last note off kept";
    EXPECT_EQ(devices.recorders[0]->messages().size(), MaxStreamEvents);
}

TEST(PlayString, APhraseWithoutRecordsStopsTheSoundingPlayAndLeavesTheGeneratorReady)
{
    test::RecordingSystem devices;
    RecordingMidiOutput& out = *devices.recorders[0];
    TMidiGen gen(*devices.system);
    gen.SetDuration(100000); // a note that would sound for 1000 s
    ASSERT_TRUE(gen.PlayNote(60));
    ASSERT_EQ(gen.state(), MidiGenState::Sounding);

    EXPECT_FALSE(gen.PlayString(QStringLiteral("c e g")));
    EXPECT_EQ(gen.state(), MidiGenState::Idle);
    EXPECT_FALSE(gen.IsPlaying());
    const auto sent = test::bytesOf(out.messages());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes{0x90, 60, 0}), 1)
        << "the sounding note was silenced";

    // Ready for the next play, which sounds its phrase.
    gen.SetDuration(5);
    const std::size_t before = out.messages().size();
    ASSERT_TRUE(gen.PlayString(QStringLiteral("C,E")));
    ASSERT_TRUE(QTest::qWaitFor([&gen] { return gen.state() == MidiGenState::Idle; }, 5000));
    const auto all = test::bytesOf(out.messages());
    const std::vector<Bytes> tailSent(all.begin() + long(before), all.end());
    const std::vector<Bytes> expectedTail = {
        {0x90, 48, 0x7F}, {0x90, 52, 0x7F}, {0x90, 48, 0}, {0x90, 52, 0}};
    ASSERT_GE(tailSent.size(), expectedTail.size());
    EXPECT_EQ(std::vector<Bytes>(tailSent.end() - 4, tailSent.end()), expectedTail);
}

TEST(PlayString, TimesStayWithinThe32BitTickCount)
{
    constexpr quint32 Longest = std::numeric_limits<quint32>::max();
    struct Case
    {
        const char* phrase;
        quint32 duration;
        std::size_t records;
    } cases[] = {
        {"N60", Longest, 2},                       // the generator's longest note still plays
        {"1;N60", Longest, 0},                     // one tick later it would end past the count
        {"4294967295;N60;0", 0, 2},                // the latest start, a note of no length
        {"4294967295;N60", 50, 0},                 // ...and with a length
        {"N60;4294967296", 50, 0},                 // a length past 32 bits does not read
        {"2147483648;N60,2147483647;N62;1", 0, 2}, // gaps add up; the second ends too late
    };
    for (const Case& c : cases) {
        const Phrase p = parsePlayString(QString::fromLatin1(c.phrase),
                                         {4, c.duration, mgAcousticGrandPiano, 0});
        EXPECT_EQ(p.records.size(), c.records) << c.phrase;
        for (const NoteRecord& r : p.records)
            EXPECT_LE(r.time, Longest) << c.phrase;
    }
}
