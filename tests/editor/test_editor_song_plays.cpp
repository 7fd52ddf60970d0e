// A song written from scratch in the editor, sent to the playlist and played
// from there through the real clock, song player and note generator into a
// recording output.
#include "EditorRig.h"
#include "InstrumentUnit.h"

#include "BeatClock.h"
#include "BeatVoice.h"
#include "ManualTicks.h"
#include "MidiGen.h"
#include "MidiSystem.h"
#include "PercussionTable.h"
#include "PlaylistModel.h"
#include "RecordingMidiOutput.h"
#include "SongPlayer.h"
#include "StreamBuffer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <map>

using namespace velmora;
using Button = TEditorForm::Button;

namespace {

// The real generator behind the voice; remembers the percussion key of the
// last note it built.
class KeyListeningVoice : public BeatVoice
{
public:
    explicit KeyListeningVoice(TMidiGen& gen) : m_gen(gen), m_voice(gen) {}
    int lastKey = -1;

    void Stop() override { m_voice.Stop(); }
    void SetVolume(int v) override { m_voice.SetVolume(v); }
    void SetDuration(quint32 ticks) override { m_voice.SetDuration(ticks); }
    void SetInstrument(int i) override { m_voice.SetInstrument(i); }
    bool Play() override
    {
        const bool started = m_voice.Play();
        for (const StreamEvent& e : m_gen.lastBuffer()) {
            const ShortMessage m = decodeShortMessage(e.event);
            if (m.size == 3 && m.bytes[0] == 0x99 && m.bytes[2] != 0) lastKey = m.bytes[1];
        }
        return started;
    }

private:
    TMidiGen& m_gen;
    GeneratorVoice<TMidiGen> m_voice;
};

// The clock and song playback as the main window hands them to the playlist.
class PlaybackHost : public PlaylistHost
{
public:
    PlaybackHost(BeatClock& clock, SongPlayer& player) : m_clock(clock), m_player(player) {}
    bool Playing() const override { return m_clock.Playing(); }
    void Stop() override { m_clock.Stop(); }
    void StopLabelClick() override { m_clock.StopLabelClick(); }
    bool PlaySong(const QString& path) override { return m_player.PlaySong(path); }
    QString CurrentSongFile() const override { return m_player.CurrentSongFile(); }

private:
    BeatClock& m_clock;
    SongPlayer& m_player;
};

// What the counter, the controls and the sound are at one beat.
struct Heard
{
    int tempo;
    int up;
    int down;
    QString lyric;
    int key;
};

class EditorSongPlays : public EditorRig
{
protected:
    void ask(Button button, const QString& text)
    {
        editor->action(button)->trigger();
        input->InputEdit()->setText(text);
        QTest::mouseClick(input->OKButton(), Qt::LeftButton);
    }
};

} // namespace

TEST_F(EditorSongPlays, ASongWrittenFromScratchPlaysFromThePlaylist)
{
    // --- written in the editor ---------------------------------------------------
    TEditorForm& e = create();
    e.show();
    ask(Button::Tempo, "90");
    ask(Button::Time, "3/4");
    e.PosScroll()->setValue(2);
    ask(Button::Lyrics, "Second bar");
    e.PosScroll()->setValue(4);
    e.action(Button::Instrument)->trigger();
    e.instrumentForm().InstrumentsBox()->setCurrentText("Claves");
    QTest::mouseClick(e.instrumentForm().OKButton(), Qt::LeftButton);
    ASSERT_EQ(rows(),
              (QStringList{"0.1 Change Tempo 90", "0.1 Time Signature 3/4",
                           "2.1 Display Lyrics Second bar", "4.1 Change Instrument Claves"}));

    // --- the sound, the clock and the playlist, as the main window holds them -------
    std::vector<std::unique_ptr<MidiOutput>> outputs;
    auto recorder = std::make_unique<RecordingMidiOutput>();
    RecordingMidiOutput& out = *recorder;
    outputs.push_back(std::move(recorder));
    MidiSystem system(std::move(outputs));
    TMidiGen gen(system);
    KeyListeningVoice voice(gen);
    velmora::testing::ManualTicks ticks;
    BeatClock clock(ticks, voice, BeatSound{70, 30, 130});
    SongPlayer player(clock, voice);
    // The sound the settings give the generator at start-up.
    voice.SetInstrument(*PercussionTable::valueOf(PercussionTable::DefaultPosition));
    PlaybackHost host(clock, player);
    PlaylistModel playlist(host);
    QObject::connect(&player, &SongPlayer::songStarted, &playlist, &PlaylistModel::markPlaylist);
    QObject::connect(&clock, &BeatClock::stopped, &playlist, &PlaylistModel::clearMarks);
    playlist.AddLabelClick({file("other.xms")});

    // --- To PlayList ---------------------------------------------------------------
    QObject::connect(&e, &TEditorForm::sendToPlayList, &playlist,
                     [&playlist](const QString& path) { playlist.selectOrAppend(path); });
    questions.saveAnswers << file("From scratch.xms");
    e.action(Button::ToPlayList)->trigger();
    EXPECT_FALSE(e.isVisible());
    ASSERT_EQ(playlist.rowCount(), 2);
    EXPECT_EQ(playlist.row(1).displayName, "From scratch");
    EXPECT_EQ(playlist.row(1).fileName, file("From scratch.xms"));
    EXPECT_EQ(playlist.selectedRows(), QList<int>{1});

    // --- played from its row ---------------------------------------------------------
    playlist.PlayListDblClick();
    ASSERT_TRUE(clock.Playing());
    EXPECT_EQ(player.CurrentSongFile(), file("From scratch.xms"));
    EXPECT_TRUE(playlist.row(1).playing);

    std::map<QString, Heard> beats; // by counter text, "bar.beat"
    std::map<QString, double> intervals;
    for (int i = 0; i < 10000 && ticks.enabled; ++i) {
        // The generator takes a new play only once the previous stream has
        // reached its first event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gen.state() != MidiGenState::Starting; }, 5000));
        clock.TimerTimer();
        const QString counter = clock.barText() + "." + clock.beatText();
        // The last word of a tick counts: an instrument change sounds its beat again.
        beats[counter] = {clock.Tempo(), clock.Up(), clock.Down(), clock.lyric(), voice.lastKey};
        intervals[counter] = ticks.interval;
    }
    ASSERT_FALSE(clock.Playing());
    EXPECT_FALSE(playlist.row(1).playing) << "the song's end clears the mark";

    const int sideStick = 37;
    const int claves = 75;
    ASSERT_TRUE(beats.count("0.1"));
    EXPECT_EQ(beats["0.1"].up, 3);
    EXPECT_EQ(beats["0.1"].down, 4);
    EXPECT_EQ(beats["0.1"].tempo, 90);
    EXPECT_DOUBLE_EQ(intervals["0.1"], 60000.0 / 90 / 12);
    EXPECT_EQ(beats["0.3"].key, sideStick);
    // Three beats to the bar from the song's first bar on: no 0.4.
    EXPECT_FALSE(beats.count("0.4"));
    EXPECT_EQ(beats["1.3"].lyric, "");
    EXPECT_EQ(beats["2.1"].lyric, "Second bar");
    EXPECT_EQ(beats["3.3"].key, sideStick);
    EXPECT_EQ(beats["4.1"].key, claves);
    EXPECT_EQ(beats["5.3"].key, claves);
    // The song ends two bars after its last instruction.
    EXPECT_FALSE(beats.count("6.1"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return gen.state() == MidiGenState::Idle; }, 5000));
    bool heardClaves = false;
    for (const auto& m : out.messages())
        heardClaves |= m.bytes.size() == 3 && m.bytes[0] == 0x99 && m.bytes[1] == claves;
    EXPECT_TRUE(heardClaves);
}
