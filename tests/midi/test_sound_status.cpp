// Whether the beats are heard: what an output reports when it cannot sound,
// and when the user is told.
#include "MidiSystem.h"
#include "QStringPrinter.h"
#include "RecordingMidiOutput.h"
#include "SoundStatus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

// fault reports the outcome of the most recent open. A failed probe records the refusal and a
// successful one resets it to None. An id with no device reads Unavailable, and -1 resolves to
// device 0.
TEST(OutputFault, TheLastOpenSaysWhyAnOutputIsSilent)
{
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    auto recorder = std::make_unique<RecordingMidiOutput>();
    RecordingMidiOutput* out = recorder.get();
    outputs.push_back(std::move(recorder));
    MidiSystem system(std::move(outputs));
    EXPECT_EQ(system.fault(0), OutputFault::None) << "nothing tried yet";
    for (OutputFault refusal : {OutputFault::NoAudioDevice, OutputFault::NoSoundFont,
                                OutputFault::PortGone, OutputFault::Unavailable}) {
        out->setAvailable(false, refusal);
        EXPECT_FALSE(system.probe(0));
        EXPECT_EQ(system.fault(0), refusal);
        EXPECT_EQ(system.fault(-1), refusal) << "the default device is device 0";
        out->setAvailable(true);
        EXPECT_TRUE(system.probe(0));
        EXPECT_EQ(system.fault(0), OutputFault::None) << "an open that works clears it";
    }
    EXPECT_EQ(system.fault(1), OutputFault::Unavailable) << "no such device";
}

// The table shows the rules. A refused play with fault None leaves the shown status alone (steps 1
// and 4). The first failed play with a real fault raises silentPlay once. Further failures, even
// with a different fault, stay quiet until a play starts again (step 8).
TEST(SoundStatus, OnePlayThatFindsNoOutputTellsOnceUntilTheBeatsAreHeardAgain)
{
    // Each step: a play's result and the output's fault after it, then the
    // status shown and whether this step raised the notice.
    struct Step
    {
        bool started;
        OutputFault fault;
        // shown is the status after the step, and it may keep an earlier fault.
        OutputFault shown;
        bool tells;
    };
    const Step steps[] = {
        {true, OutputFault::None, OutputFault::None, false},
        {false, OutputFault::None, OutputFault::None, false}, // refused while one starts
        {false, OutputFault::NoAudioDevice, OutputFault::NoAudioDevice, true},
        {false, OutputFault::NoAudioDevice, OutputFault::NoAudioDevice, false},
        {false, OutputFault::None, OutputFault::NoAudioDevice, false},
        {false, OutputFault::NoAudioDevice, OutputFault::NoAudioDevice, false},
        {true, OutputFault::None, OutputFault::None, false}, // heard again
        {false, OutputFault::PortGone, OutputFault::PortGone, true},
        {false, OutputFault::NoSoundFont, OutputFault::NoSoundFont, false},
    };
    SoundStatus status;
    QSignalSpy told(&status, &SoundStatus::silentPlay);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Clearing the spy each step makes the count mean "raised by this step".
        told.clear();
        status.playFinished(s.started, s.fault);
        EXPECT_EQ(status.fault(), s.shown) << "step " << i;
        EXPECT_EQ(told.count(), s.tells ? 1 : 0) << "step " << i;
    }
}

TEST(SoundStatus, ATryWithoutPlayingShowsTheStateButTellsNobody)
{
    SoundStatus status;
    QSignalSpy changed(&status, &SoundStatus::faultChanged);
    QSignalSpy told(&status, &SoundStatus::silentPlay);
    // setFault changes the shown status and emits faultChanged only when the value differs. It
    // never emits silentPlay.
    status.setFault(OutputFault::NoAudioDevice);
    EXPECT_TRUE(status.silent());
    EXPECT_EQ(changed.count(), 1);
    status.setFault(OutputFault::NoAudioDevice);
    EXPECT_EQ(changed.count(), 1) << "no change, no signal";
    EXPECT_EQ(told.count(), 0);
    // The first play after it is still the first to find no output.
    status.playFinished(false, OutputFault::NoAudioDevice);
    EXPECT_EQ(told.count(), 1);
    // A device that works again, then fails again, tells again.
    status.setFault(OutputFault::None);
    status.playFinished(false, OutputFault::NoAudioDevice);
    EXPECT_EQ(told.count(), 2);
}

// The cause is the lowercase phrase and the sentence capitalises it and adds a full stop; both are
// empty for None. The label gets "(no audio output)" appended only for NoAudioDevice and
// NoSoundFont.
TEST(SoundStatus, CausesInWords)
{
    struct Case
    {
        OutputFault fault;
        const char* cause;
        const char* sentence;
        const char* label;
    };
    const Case cases[] = {
        {OutputFault::None, "", "", "Built-in synthesizer"},
        {OutputFault::NoAudioDevice, "no audio device could be opened",
         "No audio device could be opened.", "Built-in synthesizer (no audio output)"},
        {OutputFault::NoSoundFont, "no General MIDI soundfont was found",
         "No General MIDI soundfont was found.", "Built-in synthesizer (no audio output)"},
        {OutputFault::PortGone, "the MIDI port is gone", "The MIDI port is gone.",
         "Built-in synthesizer"},
        {OutputFault::Unavailable, "the device could not be opened",
         "The device could not be opened.", "Built-in synthesizer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(faultCause(c.fault), QString::fromUtf8(c.cause)) << int(c.fault);
        EXPECT_EQ(faultSentence(c.fault), QString::fromUtf8(c.sentence)) << int(c.fault);
        EXPECT_EQ(deviceLabel(QStringLiteral("Built-in synthesizer"), c.fault),
                  QString::fromUtf8(c.label))
            << int(c.fault);
    }
}
