/*
 * Tests TMidiGen, the single-note generator, against recording outputs: setter ranges, the buffer
 * a play sends, loops, stop and replay, device choice, availability probes, ownership of the
 * output and teardown. A play moves the generator through Idle, Starting, Sounding and Closing
 * back to Idle; several tests check which of these Play and Stop return in, and that nested calls
 * from the playingChanged handler are refused or only end the repeating. GeneratorTest gives one
 * recording device and counts what it heard; the other tests build their own systems.
 */
#include "MidiGen.h"
#include "MidiTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using velmora::test::bytesOf;
using velmora::test::isNoteOn;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct GeneratorTest : ::testing::Test
{
    test::RecordingSystem devices;
    // Members initialise in declaration order, so devices exists before out and gen bind to it.
    RecordingMidiOutput& out = *devices.recorders[0];
    TMidiGen gen{*devices.system};

    // Counts exact byte matches over everything recorded, e.g. the note off {0x90, 0x30, 0x00}.
    std::size_t count(const Bytes& message) const
    {
        const auto all = bytesOf(out.messages());
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), message));
    }
    std::size_t noteOns() const
    {
        const auto all = bytesOf(out.messages());
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), isNoteOn));
    }
    // Idle comes only once the stream has closed, which happens through events, so the state is
    // polled with events processed, for up to 5 s.
    bool waitIdle(TMidiGen& g) const
    {
        return QTest::qWaitFor([&g] { return g.state() == MidiGenState::Idle; }, 5000);
    }
};

// An output that opens for the availability probe and then refuses the
// stream, like a device another program grabs in between.
class RefusesSecondOpen : public RecordingMidiOutput
{
public:
    bool refuse = true;

protected:
    // With refuse set, opens 1, 3, 5 succeed and 2, 4, 6 fail, so each probe succeeds and the
    // stream open right after it fails.
    bool openDevice() override
    {
        ++m_opens;
        return !(refuse && m_opens % 2 == 0);
    }

private:
    int m_opens = 0;
};

} // namespace

TEST_F(GeneratorTest, DefaultsAreThoseOfTheComponent)
{
    EXPECT_EQ(gen.Volume(), 100);
    EXPECT_EQ(gen.Pan(), 0);
    EXPECT_EQ(gen.PBDuration(), 100);
    EXPECT_EQ(gen.Duration(), 50u);
    EXPECT_EQ(gen.Note(), mgC);
    EXPECT_EQ(gen.Octave(), 4);
    EXPECT_EQ(gen.Instrument(), mgAcousticGrandPiano);
    EXPECT_EQ(gen.Channel(), mgCh01);
    EXPECT_EQ(gen.Loops(), 1u);
    EXPECT_EQ(gen.Device(), -1);
    EXPECT_FALSE(gen.IsPlaying());
    EXPECT_EQ(gen.state(), MidiGenState::Idle);
}

// Each setter gets its bounds, values just and far outside them, the int extremes and the
// midpoint; the getter must return the clamped value.
TEST_F(GeneratorTest, SettersClampIntoTheirRanges)
{
    struct Case
    {
        const char* name;
        void (TMidiGen::*set)(int);
        int (TMidiGen::*get)() const;
        int low, high;
    };
    const Case cases[] = {
        {"Volume", &TMidiGen::SetVolume, &TMidiGen::Volume, 0, 100},
        {"Pan", &TMidiGen::SetPan, &TMidiGen::Pan, -100, 100},
        {"Reverb", &TMidiGen::SetReverb, &TMidiGen::Reverb, 0, 100},
        {"Chorus", &TMidiGen::SetChorus, &TMidiGen::Chorus, 0, 100},
        {"Modulation", &TMidiGen::SetModulation, &TMidiGen::Modulation, 0, 100},
        {"PitchBend", &TMidiGen::SetPitchBend, &TMidiGen::PitchBend, -120, 120},
        {"PBDelay", &TMidiGen::SetPBDelay, &TMidiGen::PBDelay, 0, 100},
        {"PBDuration", &TMidiGen::SetPBDuration, &TMidiGen::PBDuration, 0, 100},
        {"Note", &TMidiGen::SetNote, &TMidiGen::Note, 0, 11},
        {"Octave", &TMidiGen::SetOctave, &TMidiGen::Octave, 0, 10},
        {"Instrument", &TMidiGen::SetInstrument, &TMidiGen::Instrument, 0, 174},
        {"Channel", &TMidiGen::SetChannel, &TMidiGen::Channel, 0, 15},
    };
    for (const Case& c : cases) {
        // Pairs of (given, expected stored); e.g. Pan given -150 stores -100, and the Pan midpoint
        // is (-100 + 100) / 2 = 0.
        const std::pair<int, int> probes[] = {
            {c.low, c.low},
            {c.high, c.high},
            {c.low - 1, c.low},
            {c.high + 1, c.high},
            {c.high + 50, c.high},
            {c.low - 50, c.low},
            {INT_MIN, c.low},
            {INT_MAX, c.high},
            {(c.low + c.high) / 2, (c.low + c.high) / 2},
        };
        for (const auto& [given, stored] : probes) {
            (gen.*c.set)(given);
            EXPECT_EQ((gen.*c.get)(), stored) << c.name << " given " << given;
        }
    }
    // Duration and Loops are unsigned and not clamped: their full range is stored, zero included.
    gen.SetDuration(4294967295u);
    EXPECT_EQ(gen.Duration(), 4294967295u);
    gen.SetLoops(0);
    EXPECT_EQ(gen.Loops(), 0u);
    gen.SetLoops(4000000000u);
    EXPECT_EQ(gen.Loops(), 4000000000u);
}

TEST_F(GeneratorTest, OneBeatSoundsItsBufferOnTheDevice)
{
    gen.SetInstrument(mgSideStick);
    gen.SetVolume(30);
    ASSERT_TRUE(gen.Play());
    EXPECT_EQ(gen.lastBuffer().size(), 18u);
    EXPECT_TRUE(gen.IsPlaying());
    ASSERT_TRUE(waitIdle(gen));
    EXPECT_FALSE(gen.IsPlaying());

    // Exactly the buffer's messages, in order: nothing was left sounding for
    // the resets to silence.
    std::vector<Bytes> expected;
    // The expected messages come from the buffer itself, so the test holds whatever the buffer
    // contains, in its order.
    for (const StreamEvent& e : gen.lastBuffer()) {
        const auto m = decodeShortMessage(e.event);
        expected.emplace_back(m.bytes.begin(), m.bytes.begin() + static_cast<long>(m.size));
    }
    EXPECT_EQ(bytesOf(out.messages()), expected);
    // An open count of zero means the device was closed again once the generator was idle.
    EXPECT_EQ(out.openCount(), 0);
}

TEST_F(GeneratorTest, PlayUsesNoteAndOctaveClampedToTheKeyRange)
{
    gen.SetNote(mgB);
    gen.SetOctave(10); // note 131
    gen.SetDuration(0);
    ASSERT_TRUE(gen.Play());
    ASSERT_TRUE(waitIdle(gen));
    // Note 131 is clamped to 127 (0x7F); the note on has velocity 0x7F and the note off velocity
    // 0.
    EXPECT_EQ(count({0x90, 0x7F, 0x7F}), 1u);
    EXPECT_EQ(count({0x90, 0x7F, 0x00}), 1u);
}

TEST_F(GeneratorTest, LoopsRepeatTheWholeBuffer)
{
    const std::pair<quint32, std::size_t> cases[] = {{1, 1}, {3, 3}, {2, 2}};
    for (const auto& [loops, passes] : cases) {
        out.clear();
        gen.SetDuration(1);
        gen.SetLoops(loops);
        ASSERT_TRUE(gen.Play());
        ASSERT_TRUE(waitIdle(gen));
        EXPECT_EQ(noteOns(), passes) << "Loops " << loops;
        // 0xB0 0x79 is the MIDI reset-all-controllers message on channel 1; counting it checks
        // that whole buffers repeat, not just the notes.
        EXPECT_EQ(count({0xB0, 0x79, 0x00}), passes) << "the preamble goes with every pass";
        EXPECT_EQ(count({0x90, 0x30, 0x00}), passes); // C4, note 48
    }
}

TEST_F(GeneratorTest, LoopsZeroRepeatsUntilStopped)
{
    gen.SetDuration(1);
    gen.SetLoops(0);
    ASSERT_TRUE(gen.Play());
    // With Loops 0 the stream repeats without end; five note ons prove it repeated, and the 50 ms
    // wait after Stop proves nothing more arrives.
    ASSERT_TRUE(QTest::qWaitFor([this] { return noteOns() >= 5; }, 5000));
    EXPECT_EQ(gen.state(), MidiGenState::Sounding);
    gen.Stop();
    ASSERT_TRUE(waitIdle(gen));
    const std::size_t heard = noteOns();
    QTest::qWait(50);
    EXPECT_EQ(noteOns(), heard);
    EXPECT_EQ(out.openCount(), 0);
}

TEST_F(GeneratorTest, StopCutsASoundingNoteAndTheNextPlayStartsAfresh)
{
    gen.SetDuration(100000); // 1000 s
    ASSERT_TRUE(gen.Play());
    ASSERT_TRUE(QTest::qWaitFor([this] { return gen.state() == MidiGenState::Sounding; }, 5000));
    gen.Stop();
    ASSERT_TRUE(waitIdle(gen));
    EXPECT_EQ(count({0x90, 0x30, 0x00}), 1u) << "the stop silences the note";

    // Stop then Play on one beat: the old note ends before the new begins.
    out.clear();
    gen.SetNote(mgD);
    ASSERT_TRUE(gen.Play());
    ASSERT_TRUE(QTest::qWaitFor([this] { return gen.state() == MidiGenState::Sounding; }, 5000));
    gen.Stop();
    gen.SetNote(mgE);
    ASSERT_TRUE(gen.Play());
    const auto messages = bytesOf(out.messages());
    // The positions found in the one message list give the order: D (0x32) must end before E
    // (0x34) starts.
    const auto offD = std::find(messages.begin(), messages.end(), Bytes{0x90, 0x32, 0x00});
    const auto onE = std::find(messages.begin(), messages.end(), Bytes{0x90, 0x34, 0x7F});
    ASSERT_NE(offD, messages.end());
    ASSERT_NE(onE, messages.end());
    EXPECT_LT(offD, onE);
    gen.SetDuration(0);
}

TEST_F(GeneratorTest, TheFirstEventSoundsBeforePlayReturnsSoAStopAndPlayReplaysAtOnce)
{
    // A song instruction sounds its beat again within the same tick: the stream
    // has reached its first event when Play returns, so Stop can cut it and the
    // next Play starts afresh instead of being refused.
    gen.SetDuration(100000);
    ASSERT_TRUE(gen.Play());
    // No wait here, unlike the test before: the state is Sounding as soon as Play returns.
    EXPECT_EQ(gen.state(), MidiGenState::Sounding);
    gen.Stop();
    gen.SetNote(mgE);
    ASSERT_TRUE(gen.Play());
    // Two note ons, C and then E, both sent before this line runs.
    EXPECT_EQ(noteOns(), 2u);
    const auto messages = bytesOf(out.messages());
    const auto offC = std::find(messages.begin(), messages.end(), Bytes{0x90, 0x30, 0x00});
    const auto onE = std::find(messages.begin(), messages.end(), Bytes{0x90, 0x34, 0x7F});
    ASSERT_NE(offC, messages.end());
    ASSERT_NE(onE, messages.end());
    EXPECT_LT(offC, onE);
    gen.Stop();
    ASSERT_TRUE(waitIdle(gen));
}

TEST_F(GeneratorTest, StopBeforeTheFirstEventOnlyEndsTheRepeating)
{
    // Between the open notice and the first event the player cannot be stopped;
    // a Stop there (from a nested dispatch) only ends the repeating.
    std::vector<MidiGenState> atStop;
    // The handler runs on the open notice, while the state is still Starting; atStop records that
    // Stop was called there.
    QObject::connect(&gen, &TMidiGen::playingChanged, &gen, [&](bool playing) {
        if (!playing) return;
        gen.Stop();
        atStop.push_back(gen.state());
    });
    gen.SetDuration(1);
    gen.SetLoops(0);
    ASSERT_TRUE(gen.Play());
    EXPECT_EQ(atStop, std::vector<MidiGenState>{MidiGenState::Starting});
    ASSERT_TRUE(waitIdle(gen));
    // With Loops 0 the buffer would repeat forever; one note on and one note off show Stop let the
    // current pass finish and ended only the repeating.
    EXPECT_EQ(noteOns(), 1u) << "played to its end once, not repeated";
    EXPECT_EQ(count({0x90, 0x30, 0x00}), 1u);
}

TEST_F(GeneratorTest, APlayWalksThroughTheStates)
{
    std::vector<MidiGenState> seen;
    QObject::connect(&gen, &TMidiGen::playingChanged, &gen,
                     [&](bool) { seen.push_back(gen.state()); });
    gen.SetDuration(100000);
    ASSERT_TRUE(gen.Play());
    EXPECT_EQ(gen.state(), MidiGenState::Sounding);
    EXPECT_TRUE(gen.IsPlaying());
    gen.Stop();
    // Stop returns before the stream has closed: the state reads Closing until the close is
    // handled and Idle follows.
    EXPECT_EQ(gen.state(), MidiGenState::Closing);
    ASSERT_TRUE(waitIdle(gen));
    EXPECT_FALSE(gen.IsPlaying());
    // Opened while starting, closed into idle.
    EXPECT_EQ(seen, (std::vector<MidiGenState>{MidiGenState::Starting, MidiGenState::Idle}));
}

TEST_F(GeneratorTest, PlayFromInsideANestedDispatchIsRefused)
{
    std::vector<bool> nested;
    QObject::connect(&gen, &TMidiGen::playingChanged, &gen, [&](bool playing) {
        // Play called from the handler of the open notice returns false; one note on in total
        // shows the nested call neither started nor queued a second beat.
        if (playing) nested.push_back(gen.Play());
    });
    gen.SetDuration(1);
    ASSERT_TRUE(gen.Play());
    EXPECT_EQ(nested, std::vector<bool>{false});
    ASSERT_TRUE(waitIdle(gen));
    EXPECT_EQ(noteOns(), 1u);
}

TEST_F(GeneratorTest, StopWithoutAStreamDoesNothing)
{
    gen.Stop();
    EXPECT_EQ(gen.state(), MidiGenState::Idle);
    // Without a stream Stop does not even try to open the device.
    EXPECT_EQ(out.openAttempts(), 0);
    EXPECT_EQ(out.messageCount(), 0u);
    gen.SetDuration(0);
    EXPECT_TRUE(gen.Play()) << "still ready";
}

TEST_F(GeneratorTest, MidiAvailableAsksTheDeviceUnlessItsOwnStreamIsOpen)
{
    EXPECT_TRUE(gen.MidiAvailable());
    // The probe opens once and closes again, leaving no open device.
    EXPECT_EQ(out.openAttempts(), 1);
    EXPECT_EQ(out.openCount(), 0) << "the probe closes what it opened";

    gen.SetDuration(100000);
    ASSERT_TRUE(gen.Play());
    // Marked unavailable while the generator's own stream is open, the device is not asked:
    // MidiAvailable stays true with no new open attempt.
    out.setAvailable(false);
    const int attempts = out.openAttempts();
    EXPECT_TRUE(gen.MidiAvailable());
    EXPECT_EQ(out.openAttempts(), attempts);

    ASSERT_TRUE(QTest::qWaitFor([this] { return gen.state() == MidiGenState::Sounding; }, 5000));
    gen.Stop();
    ASSERT_TRUE(waitIdle(gen));
    // Once idle the probe asks the device again, sees it unavailable, and Play is refused with the
    // state still Idle.
    EXPECT_FALSE(gen.MidiAvailable());
    EXPECT_FALSE(gen.Play()) << "an unavailable device refuses the play at the gate";
    EXPECT_EQ(gen.state(), MidiGenState::Idle);
}

TEST(Generator, SetDeviceAcceptsListedDevicesAndTheDefault)
{
    test::RecordingSystem two(2);
    TMidiGen gen(*two.system);
    // Pairs of (device id, expected return of SetDevice); ids 2 and 99 lie past the two devices
    // and are refused, yet every id is stored.
    const std::pair<int, bool> cases[] = {{-1, true}, {0, true},   {1, true},
                                          {2, false}, {99, false}, {-7, true}};
    for (const auto& [id, accepted] : cases) {
        EXPECT_EQ(gen.SetDevice(id), accepted) << id;
        EXPECT_EQ(gen.Device(), id) << "stored all the same";
    }
    gen.SetDevice(-7);
    EXPECT_FALSE(gen.MidiAvailable());

    // With no devices at all, even the default is refused and Play fails.
    test::RecordingSystem none(0);
    TMidiGen lonely(*none.system);
    EXPECT_FALSE(lonely.SetDevice(-1));
    EXPECT_FALSE(lonely.MidiAvailable());
    EXPECT_FALSE(lonely.Play());
}

TEST(Generator, TheDefaultDeviceIsDeviceZero)
{
    test::RecordingSystem two(2);
    EXPECT_EQ(two.system->deviceName(0), QStringLiteral("Recording Output"));
    EXPECT_EQ(two.system->deviceName(2), QString());
    TMidiGen gen(*two.system);
    gen.SetDuration(0);
    // Pairs of (device set, recorder that must hear it); -1 plays on recorder 0, and 1 - heard
    // indexes the recorder that must stay silent.
    const std::pair<int, int> cases[] = {{-1, 0}, {1, 1}, {0, 0}};
    for (const auto& [device, heard] : cases) {
        two.recorders[0]->clear();
        two.recorders[1]->clear();
        gen.SetDevice(device);
        ASSERT_TRUE(gen.Play());
        ASSERT_TRUE(QTest::qWaitFor([&] { return gen.state() == MidiGenState::Idle; }, 5000));
        EXPECT_GT(two.recorders[static_cast<std::size_t>(heard)]->messageCount(), 0u) << device;
        EXPECT_EQ(two.recorders[static_cast<std::size_t>(1 - heard)]->messageCount(), 0u) << device;
    }
}

TEST(Generator, AFailedStartLeavesTheGeneratorReady)
{
    auto flaky = std::make_unique<RefusesSecondOpen>();
    RefusesSecondOpen& out = *flaky;
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    outputs.push_back(std::move(flaky));
    MidiSystem system(std::move(outputs));
    TMidiGen gen(system);
    gen.SetDuration(0);

    // Each attempt's probe succeeds and its stream open fails; every time the generator ends Idle
    // with nothing left open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(gen.Play());
        EXPECT_EQ(gen.state(), MidiGenState::Idle);
        EXPECT_FALSE(gen.IsPlaying());
        EXPECT_EQ(out.openCount(), 0);
    }
    // No failed attempt made a generator the owner; after a successful play the owner is the
    // player's instance number, as the next test shows.
    EXPECT_EQ(system.owner(), 0);
    out.refuse = false;
    EXPECT_TRUE(gen.Play());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gen.state() == MidiGenState::Idle; }, 5000));
    // The one beat's whole buffer arrived, 18 messages as in the buffer size checked above.
    EXPECT_EQ(out.messageCount(), 18u);
}

TEST(Generator, TheFirstGeneratorToOpenOwnsTheOutput)
{
    test::RecordingSystem devices;
    TMidiGen first(*devices.system);
    TMidiGen second(*devices.system);
    EXPECT_EQ(first.instanceNumber(), 1);
    EXPECT_EQ(second.instanceNumber(), 2);
    first.SetDuration(0);
    second.SetDuration(0);

    ASSERT_TRUE(first.Play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.state() == MidiGenState::Idle; }, 5000));
    // The owner recorded by the system is the instance number of the generator that opened first.
    EXPECT_EQ(devices.system->owner(), 1);
    const std::size_t heard = devices.recorders[0]->messageCount();

    // The second generator is refused while the first owns the output, even though the first is
    // idle, and nothing of it reaches the recorder.
    EXPECT_FALSE(second.Play());
    EXPECT_EQ(second.state(), MidiGenState::Idle);
    EXPECT_FALSE(second.Play()) << "the owner is kept for good";
    EXPECT_EQ(devices.recorders[0]->messageCount(), heard);
    EXPECT_TRUE(first.Play());
}

TEST(Generator, DestructionStopsTheStreamAndClosesTheDevice)
{
    test::RecordingSystem devices;
    {
        TMidiGen gen(*devices.system);
        gen.SetDuration(100000);
        gen.SetLoops(0);
        ASSERT_TRUE(gen.Play());
        // The stream is open while it plays; leaving the scope destroys the generator mid-note.
        EXPECT_EQ(devices.recorders[0]->openCount(), 1);
    }
    EXPECT_EQ(devices.recorders[0]->openCount(), 0);
    const auto messages = bytesOf(devices.recorders[0]->messages());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (Bytes{0x90, 0x30, 0x00})) << "the note is silenced";
}

TEST_F(GeneratorTest, PlayingAndDestroyingRunNoOtherEventOfTheThread)
{
    // A repaint or a click queued before a beat must neither delay the note nor
    // run in the middle of the generator's work (a window being destroyed would
    // otherwise paint from freed pictures).
    int otherEvents = 0;
    QObject receiver;
    auto queueOther = [&] {
        // A queued call posts a MetaCall event to receiver; it runs only when the thread's events
        // are dispatched.
        QMetaObject::invokeMethod(&receiver, [&] { ++otherEvents; }, Qt::QueuedConnection);
    };
    gen.SetDuration(100000);
    for (int beat = 0; beat < 3; ++beat) {
        queueOther();
        gen.Stop();
        // Each Stop and Play pair closes and opens a stream; none of this work may dispatch the
        // posted calls.
        ASSERT_TRUE(gen.Play()) << beat; // closes the previous stream, opens the next
    }
    {
        TMidiGen other(*devices.system);
        queueOther();
    } // destroyed while nothing of its own was open
    queueOther();
    // Five calls are pending: three from the loop, one while the second generator lived, one after
    // it was destroyed.
    EXPECT_EQ(otherEvents, 0);
    // Only receiver's posted MetaCall events are delivered, so all five running now proves each
    // was still waiting.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_EQ(otherEvents, 5);
    gen.Stop();
}
