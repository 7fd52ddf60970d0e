/*
 * Checks the event buffers TMidiGen builds for one note, and those buildStreamBuffer builds from
 * note records, by decoding them into Ev values and comparing them with expected MIDI messages.
 * Each buffer starts with 15 control-change events carrying the generator's channel properties.
 * preamble rebuilds those events and tail strips them. After them come a program change, a note
 * on, any pitch-bend steps and a note off with velocity 0. The tests also pin the 12-byte layout
 * streamBufferBytes gives each event and the cap of MaxStreamEvents events per buffer.
 */
#include "MidiGen.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::decodeAll;
using velmora::test::Ev;

namespace {

// The buffers are built by the generator itself, with the properties the
// callers set; the system behind it is never opened here.
struct BufferTest : ::testing::Test
{
    // Declared before gen, so it is constructed first: members initialise in declaration order,
    // and gen is built from its system.
    test::RecordingSystem devices;
    TMidiGen gen{*devices.system};
};

// Expected first 15 events for channel index ch, with property values already scaled to 0..127.
// The reset, pan and volume messages are repeated on channel 10 (status 0xB9). The 0x64/0x65/0x06
// run selects registered parameter 0, enters 12 and then deselects it with 127, 127.
std::vector<Ev> preamble(int ch, int pan, int mod, int vol, int sustain, int reverb, int chorus)
{
    // Control-change status for channel index ch, for example 0xB2 for ch 2.
    const auto c = static_cast<std::uint8_t>(0xB0 + ch);
    const auto u8 = [](int v) { return static_cast<std::uint8_t>(v); };
    return {{0, {c, 0x79, 0}, true},     {0, {0xB9, 0x79, 0}},       {0, {c, 0x64, 0}},
            {0, {c, 0x65, 0}},           {0, {c, 0x06, 12}},         {0, {c, 0x64, 127}},
            {0, {c, 0x65, 127}},         {0, {c, 0x0A, u8(pan)}},    {0, {0xB9, 0x0A, u8(pan)}},
            {0, {c, 0x01, u8(mod)}},     {0, {c, 0x07, u8(vol)}},    {0, {0xB9, 0x07, u8(vol)}},
            {0, {c, 0x40, u8(sustain)}}, {0, {c, 0x5B, u8(reverb)}}, {0, {c, 0x5D, u8(chorus)}}};
}

// Drops the 15 preamble events, leaving the program change, note on, any bends and note off. The
// input must hold at least 15 events.
std::vector<Ev> tail(const std::vector<Ev>& all)
{
    return {all.begin() + 15, all.end()};
}

} // namespace

// Pins the constant values the expected bytes rest on. Percussion sounds are numbered from 128 up
// and melodic ones below, and channel constants are zero-based, so mgCh10 gives status nibble 9.
static_assert(mgAcousticBassDrum == 128 && mgSideStick == 130 && mgOpenTriangle == 174);
static_assert(mgGunshot == 127 && mgViolin == 40 && mgA == 9 && mgCh10 == 9 && mgCh16 == 15);

TEST_F(BufferTest, OneMetronomeBeatIsEighteenEventsOf216Bytes)
{
    gen.SetInstrument(mgSideStick);
    gen.SetVolume(30);
    gen.SetDuration(50);
    // Side stick ignores the key asked for here and sounds key 0x25 on channel 10 whatever Note()
    // and Octave() give.
    const auto buffer = gen.buildNoteBuffer(gen.Note() + 12 * gen.Octave());

    // Volume 30 scales to 30×127/100 = 38.1, truncated to 0x26. Pan 0 gives the centre value 0x40.
    std::vector<Ev> expected = preamble(0, 0x40, 0, 0x26, 0, 0, 0);
    expected.push_back({0, {0xC9, 0x7F}});
    expected.push_back({0, {0x99, 0x25, 0x7F}});
    expected.push_back({50, {0x99, 0x25, 0x00}});
    EXPECT_EQ(decodeAll(buffer), expected);

    // As the player reads it: 12 bytes per event, little-endian words.
    const auto bytes = streamBufferBytes(buffer);
    // 15 preamble events plus program change, note on and note off make 18 events; at 12 bytes
    // each that is 216.
    ASSERT_EQ(bytes.size(), 216u);
    // Bytes 0..3 hold the delta, 4..7 are zero here, and 8..11 hold the message with its status
    // byte lowest.
    const std::vector<std::uint8_t> first(bytes.begin(), bytes.begin() + 12);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xB0, 0x79, 0x00, 0x40}));
    const std::vector<std::uint8_t> last(bytes.end() - 12, bytes.end());
    // A delta of 50 appears as 50,0,0,0, a little-endian word.
    EXPECT_EQ(last, (std::vector<std::uint8_t>{50, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x25, 0x00, 0x00}));
    // Event index 15 is the first one after the preamble, the program change, and its unused third
    // byte is 0.
    const std::vector<std::uint8_t> program(bytes.begin() + 15 * 12, bytes.begin() + 16 * 12);
    EXPECT_EQ(program, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xC9, 0x7F, 0, 0}));
}

TEST_F(BufferTest, PreambleCarriesEveryPropertyScaledAndTruncated)
{
    struct Case
    {
        int channel, pan, modulation, volume;
        bool sustain;
        int reverb, chorus;
        std::vector<Ev> expected;
    };
    // Expected values follow ×127/100 truncated, and pan follows 64 + pan×63/100 truncated toward
    // zero. So volume 70 gives 88, modulation 50 gives 63, chorus 99 gives 125, reverb 50 gives
    // 63, pan -1 gives 64, pan 50 gives 95 and pan -100 gives 1. Sustain becomes 127 or 0.
    const Case cases[] = {
        {2, -100, 50, 70, true, 100, 1, preamble(2, 1, 63, 88, 127, 127, 1)},
        {15, 100, 100, 100, false, 0, 99, preamble(15, 127, 127, 127, 0, 0, 125)},
        {0, -1, 1, 0, false, 50, 0, preamble(0, 64, 1, 0, 0, 63, 0)},
        {9, 50, 0, 30, false, 0, 0, preamble(9, 95, 0, 38, 0, 0, 0)},
    };
    // One gen serves every case, and each case sets all seven properties, so nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        gen.SetChannel(c.channel);
        gen.SetPan(c.pan);
        gen.SetModulation(c.modulation);
        gen.SetVolume(c.volume);
        gen.SetSustain(c.sustain);
        gen.SetReverb(c.reverb);
        gen.SetChorus(c.chorus);
        const auto all = decodeAll(gen.buildNoteBuffer(60));
        // Checked before slicing, so a short buffer fails the test instead of being read past its
        // end.
        ASSERT_GE(all.size(), 15u);
        EXPECT_EQ(std::vector<Ev>(all.begin(), all.begin() + 15), c.expected)
            << "channel " << c.channel << " pan " << c.pan;
    }
}

TEST_F(BufferTest, ProgramAndNoteFollowInstrumentAndChannel)
{
    struct Case
    {
        const char* what;
        int channel, instrument, note;
        quint32 duration;
        std::vector<Ev> expected;
    };
    // Off channel 10, a percussion sound (128 and up) goes to channel 10 as its own key, whatever
    // note is asked. On channel 10 the note asked is the key, and the program is the instrument
    // number, or 0x7F for percussion. Notes are clamped to 0..127 (131 gives 127, -5 gives 0). The
    // duration, even 0 or 4294967295, becomes the note off's delta as given.
    const Case cases[] = {
        {"side stick on channel 1, low note",
         mgCh01,
         mgSideStick,
         0,
         50,
         {{0, {0xC9, 0x7F}}, {0, {0x99, 0x25, 0x7F}}, {50, {0x99, 0x25, 0x00}}}},
        {"side stick on channel 1, high note",
         mgCh01,
         mgSideStick,
         127,
         50,
         {{0, {0xC9, 0x7F}}, {0, {0x99, 0x25, 0x7F}}, {50, {0x99, 0x25, 0x00}}}},
        {"open triangle on channel 5",
         mgCh05,
         mgOpenTriangle,
         60,
         7,
         {{0, {0xC9, 0x7F}}, {0, {0x99, 0x51, 0x7F}}, {7, {0x99, 0x51, 0x00}}}},
        {"piano on channel 10 plays the note as a key",
         mgCh10,
         mgAcousticGrandPiano,
         38,
         36,
         {{0, {0xC9, 0x00}}, {0, {0x99, 0x26, 0x7F}}, {36, {0x99, 0x26, 0x00}}}},
        {"side stick on channel 10 plays the note, not the sound",
         mgCh10,
         mgSideStick,
         42,
         36,
         {{0, {0xC9, 0x7F}}, {0, {0x99, 0x2A, 0x7F}}, {36, {0x99, 0x2A, 0x00}}}},
        {"violin on channel 1",
         mgCh01,
         mgViolin,
         60,
         50,
         {{0, {0xC0, 0x28}}, {0, {0x90, 0x3C, 0x7F}}, {50, {0x90, 0x3C, 0x00}}}},
        {"gunshot on channel 16, note above range",
         mgCh16,
         mgGunshot,
         131,
         0,
         {{0, {0xCF, 0x7F}}, {0, {0x9F, 0x7F, 0x7F}}, {0, {0x9F, 0x7F, 0x00}}}},
        {"note below range",
         mgCh01,
         mgViolin,
         -5,
         4294967295u,
         {{0, {0xC0, 0x28}}, {0, {0x90, 0x00, 0x7F}}, {4294967295u, {0x90, 0x00, 0x00}}}},
    };
    for (const Case& c : cases) {
        gen.SetChannel(c.channel);
        gen.SetInstrument(c.instrument);
        gen.SetDuration(c.duration);
        EXPECT_EQ(tail(decodeAll(gen.buildNoteBuffer(c.note))), c.expected) << c.what;
    }
}

TEST_F(BufferTest, PitchBendRisesInEvenStepsBeforeTheNoteOff)
{
    struct Case
    {
        int bend, delay, length;
        quint32 duration;
        int channel, instrument;
        std::uint8_t bendStatus;
        quint32 steps, firstDelta;
        int step;
    };
    // Columns: bend, delay, length, note duration, channel and instrument, then the expected bend
    // status, step count, delta before the first step and value added per step. Bend 120 over 50
    // ticks gives 50 steps of 163, from 8192+163 = 8355 up to 8192+50×163 = 16342. Bend -120 steps
    // down by the same amount.
    const Case cases[] = {
        {120, 0, 100, 50, mgCh01, mgViolin, 0xE0, 50, 1, 163},
        {-120, 0, 100, 50, mgCh01, mgViolin, 0xE0, 50, 1, -163},
        {60, 50, 100, 50, mgCh03, mgViolin, 0xE2, 25, 26, 163},
        {120, 20, 50, 100, mgCh01, mgViolin, 0xE0, 40, 21, 204},
        {1, 0, 100, 1, mgCh01, mgViolin, 0xE0, 1, 1, 68},
        // A percussion sound on a melodic channel bends on channel 10.
        {120, 0, 100, 10, mgCh01, mgSideStick, 0xE9, 10, 1, 819},
    };
    for (const Case& c : cases) {
        gen.SetPitchBend(c.bend);
        gen.SetPBDelay(c.delay);
        gen.SetPBDuration(c.length);
        gen.SetDuration(c.duration);
        gen.SetChannel(c.channel);
        gen.SetInstrument(c.instrument);
        const auto events = tail(decodeAll(gen.buildNoteBuffer(60)));
        // One event per step, plus the program change, note on and note off.
        ASSERT_EQ(events.size(), 3 + c.steps) << c.bend << "/" << c.delay << "/" << c.length;
        for (quint32 k = 1; k <= c.steps; ++k) {
            // events[0] is the program change and events[1] the note on, so step k sits at index 1
            // + k.
            const Ev& e = events[1 + k];
            const int value = 8192 + static_cast<int>(k) * c.step;
            // Only the first step waits firstDelta after the note on; each later step follows the
            // previous one by one tick. The 14-bit value is split into its low 7 bits, then its
            // high 7 bits.
            const Ev expected{k == 1 ? c.firstDelta : 1,
                              {c.bendStatus, static_cast<std::uint8_t>(value & 0x7F),
                               static_cast<std::uint8_t>(value >> 7)}};
            ASSERT_EQ(e, expected) << "step " << k;
        }
        // The note off keeps its full length after the bend.
        EXPECT_EQ(events.back().delta, c.duration);
        EXPECT_EQ(events.back().bytes[2], 0);
    }
}

TEST_F(BufferTest, PitchBendEdgeValues)
{
    gen.SetPitchBend(120);
    gen.SetDuration(50);
    const auto events = tail(decodeAll(gen.buildNoteBuffer(60)));
    // The defaults give the same 50 steps as the first case above: 3 + 50 = 53 events after the
    // preamble.
    ASSERT_EQ(events.size(), 53u);
    // 8355 = 65×128 + 35, hence 0x41 high and 0x23 low.
    EXPECT_EQ(events[2], (Ev{1, {0xE0, 0x23, 0x41}}));   // 8355
    // 16342 = 127×128 + 86.
    EXPECT_EQ(events[51], (Ev{1, {0xE0, 0x56, 0x7F}}));  // 16342, the last
    EXPECT_EQ(events[52], (Ev{50, {0x90, 0x3C, 0x00}})); // 50 ticks after the last bend
}

TEST_F(BufferTest, NoBendWhereThereIsNothingToBend)
{
    struct Case
    {
        int bend, delay, length;
        quint32 duration;
    };
    const Case cases[] = {
        {120, 100, 100, 50}, // starts at the very end
        {120, 0, 0, 50},     // lasts nothing
        {0, 0, 100, 50},     // no bend asked
        {120, 0, 100, 0},    // no note length
        {120, 0, 1, 50},     // half a tick of bend is no step
        {120, 0, 100, 8192}, // more steps than the wheel has values
    };
    for (const Case& c : cases) {
        gen.SetPitchBend(c.bend);
        gen.SetPBDelay(c.delay);
        gen.SetPBDuration(c.length);
        gen.SetDuration(c.duration);
        // Each case must give only the program change, note on and note off, with no 0xEn status
        // on any channel.
        const auto events = tail(decodeAll(gen.buildNoteBuffer(60)));
        const bool bends = std::any_of(events.begin(), events.end(),
                                       [](const Ev& e) { return (e.bytes[0] & 0xF0) == 0xE0; });
        EXPECT_FALSE(bends) << c.bend << "/" << c.delay << "/" << c.length << "/" << c.duration;
        EXPECT_EQ(events.size(), 3u);
    }
}

TEST_F(BufferTest, BufferStopsAt65535Bytes)
{
    // 8191 bend steps would make 8209 events; 5461 fit.
    gen.SetPitchBend(120);
    gen.SetDuration(8191);
    const auto buffer = gen.buildNoteBuffer(60);
    // 65535 / 12 rounded down is 5461, and 5461 events take 65532 bytes.
    EXPECT_EQ(buffer.size(), MaxStreamEvents);
    EXPECT_EQ(streamBufferBytes(buffer).size(), 65532u);
    // The cut drops events from the end, so the last one kept is still a bend step.
    const auto last = test::decode(buffer.back());
    EXPECT_EQ(last.bytes[0], 0xE0)
        << "the events past the limit, the note off among them, are left out";

    // The same limit for a long list of notes built directly.
    std::vector<NoteRecord> records;
    // 4000 one-tick notes give 8000 records, far more than fit after the preamble.
    for (quint32 t = 0; t < 4000; ++t) {
        records.push_back({t, EventKind::NoteOn, 60, 0});
        records.push_back({t + 1, EventKind::NoteOff, 60, 0});
    }
    // Each note's off shares its time with the next note's on. stable_sort keeps insertion order
    // among equal times, so the off, pushed in the previous pass, stays before the on.
    std::stable_sort(records.begin(), records.end(),
                     [](const NoteRecord& a, const NoteRecord& b) { return a.time < b.time; });
    EXPECT_EQ(buildStreamBuffer(GeneratorSettings{}, records, false).size(), 5461u);
}

TEST(StreamBufferBuilder, RecordsOfAPhrase)
{
    // Records as a phrase would hand them over: a program change of its own
    // first, then notes; percussion values on channel 10 become keys kept
    // within 35..81, and every delta counts from the previous record.
    GeneratorSettings s;
    // s.channel holds a zero-based index, so 1 gives status nibble 1 (0x91, 0xC1).
    s.channel = 1;
    s.instrument = mgViolin;
    // On channel 9 the program value 200 is sent as 0x7F, key value 100 becomes 35 and 300 becomes
    // 81. Side stick 130 giving 37 and open triangle 174 giving 81 earlier fit the same rule: key
    // = v − 93, clamped to 35..81.
    const std::vector<NoteRecord> records = {
        {0, EventKind::ProgramChange, 200, 9}, {0, EventKind::NoteOn, 100, 9},
        {5, EventKind::NoteOff, 100, 9},       {5, EventKind::NoteOn, 300, 9},
        {9, EventKind::NoteOn, 64, 1},         {12, EventKind::NoteOff, 64, 1},
    };
    const auto all = decodeAll(buildStreamBuffer(s, records, true));
    // Deltas are 0, 0, 5, 0, 4 (9 − 5) and 3 (12 − 9).
    const std::vector<Ev> expected = {
        {0, {0xC9, 0x7F}},       {0, {0x99, 0x23, 0x7F}}, {5, {0x99, 0x23, 0x00}},
        {0, {0x99, 0x51, 0x7F}}, {4, {0x91, 0x40, 0x7F}}, {3, {0x91, 0x40, 0x00}},
    };
    EXPECT_EQ(std::vector<Ev>(all.begin() + 15, all.end()), expected);

    // Without a program change of its own, the instrument's goes first.
    const std::vector<NoteRecord> plain = {{3, EventKind::NoteOn, 64, 1}};
    const auto withProgram = decodeAll(buildStreamBuffer(s, plain, true));
    // 15 preamble events, the instrument's program change and the note on; no note off is added
    // for a list without one.
    ASSERT_EQ(withProgram.size(), 17u);
    // Violin is program 40 = 0x28, here on channel index 1.
    EXPECT_EQ(withProgram[15], (Ev{0, {0xC1, 0x28}}));
    EXPECT_EQ(withProgram[16], (Ev{3, {0x91, 0x40, 0x7F}}));
}
