/*
 * Drives MidiStream against a recording output and checks what reaches the device, in what order,
 * and with which notices. A stream is opened, given a time division, and fed shared buffers;
 * nothing plays until restart or playAt. Events due at the start go out before that call returns,
 * and later ones go out on their own schedule. opened, positionReached, done and closed are queued
 * to the stream's thread, so the tests spin the event loop (wait, qWaitFor) to see them. The
 * remaining tests cover allNotesOff on a single output, the default MidiSystem, a synthesizer with
 * no soundfont, and timed starts asked from another thread.
 */
#include "FluidSynthOutput.h"
#include "MidiGen.h"
#include "MidiStream.h"
#include "MidiTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace velmora;
using velmora::test::bytesOf;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Buffers are shared, immutable vectors, so a test can read use_count to see how many references
// the stream still holds.
MidiStream::Buffer makeBuffer(std::vector<StreamEvent> events)
{
    return std::make_shared<const std::vector<StreamEvent>>(std::move(events));
}

// The parameter holds velocity in the high byte and key in the low byte: NoteOn with 0x7F3C goes
// out as {0x90, 0x3C, 0x7F}. CallbackFlag marks the event whose playing raises positionReached.
StreamEvent ev(quint32 delta, EventKind kind, int channel, quint16 parameter, quint32 flags = 0)
{
    return {delta, 0, makeEventWord(kind, channel, parameter) | flags};
}

// Member order matters. devices must be built before out and stream, which refer to it, and the
// spies exist from construction so they count every signal.
struct StreamTest : ::testing::Test
{
    test::RecordingSystem devices;
    RecordingMidiOutput& out = *devices.recorders[0];
    MidiStream stream{*devices.system};
    QSignalSpy opened{&stream, &MidiStream::opened};
    QSignalSpy position{&stream, &MidiStream::positionReached};
    QSignalSpy done{&stream, &MidiStream::done};
    QSignalSpy closed{&stream, &MidiStream::closed};
};

} // namespace

TEST_F(StreamTest, NoticesArriveOnTheOwningThreadInOrder)
{
    std::vector<std::string> order;
    const auto note = [&](const char* what) {
        return [&order, what, this] {
            EXPECT_EQ(QThread::currentThread(), stream.thread());
            order.push_back(what);
        };
    };
    QObject::connect(&stream, &MidiStream::opened, &stream, note("open"));
    QObject::connect(&stream, &MidiStream::positionReached, &stream, note("position"));
    QObject::connect(&stream, &MidiStream::done, &stream, note("done"));
    QObject::connect(&stream, &MidiStream::closed, &stream, note("close"));

    // -1 asks for the default device.
    ASSERT_TRUE(stream.open(-1));
    EXPECT_EQ(opened.count(), 0) << "notices are queued, not called from inside open";
    // A division of 50 gives 10 ms ticks, and 1000 gives 0.5 ms, so a tick is 500 ms divided by
    // the division.
    ASSERT_TRUE(stream.setTimeDivision(50));
    EXPECT_EQ(stream.tickDuration(), std::chrono::milliseconds(10));
    ASSERT_TRUE(stream.queue(makeBuffer({ev(0, EventKind::NoteOn, 0, 0x7F3C, CallbackFlag),
                                         ev(2, EventKind::NoteOff, 0, 0x003C)})));
    ASSERT_TRUE(stream.restart());
    // QSignalSpy::wait runs the event loop, which is what lets the queued notices reach the
    // lambdas.
    ASSERT_TRUE(done.wait(5000));
    ASSERT_TRUE(stream.close());
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(order, (std::vector<std::string>{"open", "position", "done", "close"}));
    // A NoteOff event goes out as a note on with velocity 0.
    EXPECT_EQ(bytesOf(out.messages()), (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0x90, 0x3C, 0}}));
}

TEST_F(StreamTest, EventsDueAtTheStartGoOutBeforeRestartReturns)
{
    ASSERT_TRUE(stream.open(0));
    stream.setTimeDivision(50);
    stream.queue(
        makeBuffer({ev(0, EventKind::ProgramChange, 9, 127, CallbackFlag),
                    ev(0, EventKind::NoteOn, 9, 0x7F25), ev(100, EventKind::NoteOff, 9, 0x0025)}));
    EXPECT_EQ(out.messageCount(), 0u) << "a new stream waits for restart";
    stream.restart();
    EXPECT_EQ(bytesOf(out.messages()), (std::vector<Bytes>{{0xC9, 0x7F}, {0x99, 0x25, 0x7F}}));
}

TEST_F(StreamTest, StopSilencesAndGivesEveryBufferBack)
{
    ASSERT_TRUE(stream.open(0));
    stream.setTimeDivision(50);
    const auto longNote = makeBuffer({ev(0, EventKind::NoteOn, 2, 0x7F40, CallbackFlag),
                                      ev(100000, EventKind::NoteOff, 2, 0x0040)});
    for (int i = 0; i < 3; ++i)
        stream.queue(longNote);
    stream.restart();
    // The local copy plus one reference for each of the three queued entries gives 4.
    EXPECT_EQ(longNote.use_count(), 4);
    ASSERT_TRUE(stream.stop());
    EXPECT_EQ(longNote.use_count(), 1) << "the player holds no buffer after a stop";
    // Stop ends on a velocity-0 note on for the key still sounding on channel 2.
    EXPECT_EQ(out.messages().back().bytes, (Bytes{0x92, 0x40, 0x00}));
    // Each of the three entries raises done, including the ones that never started.
    EXPECT_TRUE(QTest::qWaitFor([this] { return done.count() == 3; }, 5000));

    // Stopped, it plays nothing more until restarted.
    const std::size_t sent = out.messageCount();
    stream.queue(makeBuffer({ev(0, EventKind::NoteOn, 0, 0x7F3C)}));
    EXPECT_EQ(out.messageCount(), sent);
    stream.restart();
    EXPECT_EQ(out.messageCount(), sent + 1);
}

TEST_F(StreamTest, BuffersQueuedBehindEachOtherAreAllGivenBack)
{
    ASSERT_TRUE(stream.open(0));
    // Empty buffers still count as buffers: each raises done, giving 4 in all, but none sends a
    // message.
    stream.setTimeDivision(1000); // 0.5 ms ticks
    stream.queue(
        makeBuffer({ev(0, EventKind::NoteOn, 0, 0x7F3C), ev(2, EventKind::NoteOff, 0, 0x3C)}));
    stream.queue(makeBuffer({}));
    stream.queue(makeBuffer({ev(1, EventKind::NoteOn, 0, 0x7F3E, CallbackFlag)}));
    stream.queue(makeBuffer({}));
    stream.restart();
    EXPECT_TRUE(QTest::qWaitFor([this] { return done.count() == 4; }, 5000));
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(bytesOf(out.messages()),
              (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0x90, 0x3C, 0}, {0x90, 0x3E, 0x7F}}));
}

// Each call on a never-opened stream fails. The openCount checks show that a failed open leaves no
// device open and that close releases the one open.
TEST_F(StreamTest, RefusesWhatAClosedStreamCannotDo)
{
    EXPECT_FALSE(stream.queue(makeBuffer({})));
    EXPECT_FALSE(stream.restart());
    EXPECT_FALSE(stream.stop());
    EXPECT_FALSE(stream.reset());
    EXPECT_FALSE(stream.close());
    EXPECT_FALSE(stream.setTimeDivision(50));
    EXPECT_FALSE(stream.open(1)) << "no such device";
    out.setAvailable(false);
    EXPECT_FALSE(stream.open(0));
    EXPECT_EQ(out.openCount(), 0);
    out.setAvailable(true);
    ASSERT_TRUE(stream.open(0));
    EXPECT_FALSE(stream.open(0)) << "already open";
    EXPECT_FALSE(stream.setTimeDivision(0));
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(out.openCount(), 0);
}

// allNotesOff tracks state across send calls and is unaffected by clear. Note 60 ended by velocity
// 0, the 0x83 note off, the pedal released on channel 6, and controller 123 clearing channel 5
// leave only note 64, pedal 3 and drum 37 to silence.
TEST(MidiOutputReset, SilencesOnlyWhatSounds)
{
    RecordingMidiOutput out;
    const std::vector<Bytes> sent = {
        {0x90, 60, 100}, {0x90, 64, 100}, {0x90, 60, 0},  // 64 still on, channel 1
        {0x99, 37, 127},                                  // side stick on channel 10
        {0xB2, 64, 127},                                  // pedal held on channel 3
        {0xB5, 64, 127}, {0xB5, 64, 0},                   // pedal released on channel 6
        {0x83, 70, 0},   {0x93, 70, 90},  {0x83, 70, 64}, // note off by status 0x80
        {0x94, 10, 90},  {0xB4, 123, 0},                  // all notes off by controller
        {0xC0, 5},
    };
    for (const Bytes& m : sent)
        out.send(m);
    out.clear();
    out.allNotesOff();
    EXPECT_EQ(bytesOf(out.messages()),
              (std::vector<Bytes>{{0x90, 64, 0}, {0xB2, 64, 0}, {0x99, 37, 0}}));
    out.clear();
    out.allNotesOff();
    // The first call emptied the tracked state, so a repeat sends nothing.
    EXPECT_EQ(out.messageCount(), 0u) << "a quiet output gets nothing";
}

TEST(MidiSystemDefault, BuiltInSynthesizerComesFirst)
{
    const auto system = MidiSystem::createDefault();
    ASSERT_GE(system->deviceCount(), 1);
    EXPECT_EQ(system->deviceName(0), QStringLiteral("Built-in synthesizer"));
    for (int id = 0; id < system->deviceCount(); ++id)
        EXPECT_FALSE(system->deviceName(id).isEmpty()) << id;
    // Whether it sounds depends on the machine's audio; either way a play
    // must be answered and nothing may hang or crash.
    TMidiGen gen(*system);
    gen.SetDuration(0);
    const bool available = gen.MidiAvailable();
    // Without sound, the synthesizer says which of its two needs is missing.
    const OutputFault fault = system->fault(0);
    if (available)
        EXPECT_EQ(fault, OutputFault::None);
    else
        EXPECT_TRUE(fault == OutputFault::NoAudioDevice || fault == OutputFault::NoSoundFont);
    EXPECT_EQ(gen.Play(), available);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gen.state() == MidiGenState::Idle; }, 5000));
}

TEST(MidiSystemDefault, ASynthWithoutSoundFontIsUnavailable)
{
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    // Offline mode with a soundfont path that does not exist makes a synthesizer that cannot
    // sound.
    outputs.push_back(std::make_unique<FluidSynthOutput>(FluidSynthOutput::Mode::Offline,
                                                         QStringLiteral("/nonexistent/none.sf2")));
    MidiSystem system(std::move(outputs));
    TMidiGen gen(system);
    EXPECT_TRUE(gen.SetDevice(-1));
    EXPECT_FALSE(gen.MidiAvailable());
    EXPECT_EQ(system.fault(-1), OutputFault::NoSoundFont);
    EXPECT_FALSE(gen.Play());
    EXPECT_FALSE(gen.Play()) << "asked again, still refused, still no crash";
    EXPECT_EQ(gen.state(), MidiGenState::Idle);
}

// A start at a given time, asked from another thread (the one that keeps
// time): at that time the note still sounding is silenced and its buffer given
// back, and the new buffer plays from there. Every event goes out with the time
// it was due at, counted from the start, not from when a thread got round to
// it; a start already past plays at once.
TEST_F(StreamTest, ATimedStartFromAnotherThreadReplacesWhatPlaysAtItsTime)
{
    using namespace std::chrono;
    ASSERT_TRUE(stream.open(0));
    stream.setTimeDivision(50);
    const auto beat = [](int key) {
        return makeBuffer({ev(0, EventKind::NoteOn, 9, quint16(0x7F00 | key), CallbackFlag),
                           ev(50, EventKind::NoteOff, 9, quint16(key))});
    };
    // t0 lies in the future, so playAt schedules instead of playing. t1 falls 60 ms later, well
    // before the first beat's note off at 50 ticks (500 ms).
    const auto t0 = steady_clock::now() + milliseconds(20);
    const auto t1 = t0 + milliseconds(60);
    std::thread keeper([&] {
        EXPECT_TRUE(stream.playAt(beat(37), t0));
        EXPECT_TRUE(stream.playAt(beat(56), t1)); // cuts the first
    });
    keeper.join();
    // The four expected timed messages are the two note ons, the cut-off note off at t1, and the
    // second beat's own note off at t1 + 500 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.messageCount() >= 4; }, 5000));
    const auto past = steady_clock::now() - milliseconds(5);
    EXPECT_TRUE(stream.playAt(beat(75), past));
    EXPECT_EQ(out.messageCount(), 5u) << "a start already past plays before playAt returns";
    stream.stop();

    const std::vector<std::pair<Bytes, steady_clock::time_point>> expected = {
        {{0x99, 37, 0x7F}, t0},
        {{0x99, 37, 0}, t1}, // silenced by the second start; its own note off never comes
        {{0x99, 56, 0x7F}, t1},
        {{0x99, 56, 0}, t1 + milliseconds(500)},
        {{0x99, 75, 0x7F}, past},
    };
    const auto messages = out.messages();
    // Only the first five messages are compared, because stop may add more after them.
    ASSERT_GE(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].bytes, expected[i].first) << "message " << i;
        ASSERT_TRUE(messages[i].due) << "message " << i;
        EXPECT_EQ(*messages[i].due, expected[i].second) << "message " << i;
        EXPECT_GE(messages[i].time, *messages[i].due) << "message " << i << " went out early";
    }
}
