#include "Artwork.h"
#include "BeatClock.h"
#include "BeatEngine.h"
#include "BeatView.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiGen.h"
#include "MidiSystem.h"
#include "ModeMenu.h"
#include "Pictures.h"
#include "QStringPrinter.h"
#include "RecordingMidiOutput.h"
#include "SoundStatus.h"
#include "TempoPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A main window on the recording output, started from a foreign working directory.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
    {
        QDir::setCurrent(elsewhere.path());
        std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
        auto recorder = std::make_unique<velmora::RecordingMidiOutput>();
        output = recorder.get();
        outputs.push_back(std::move(recorder));
        system = std::make_unique<velmora::MidiSystem>(std::move(outputs));
        form = std::make_unique<TMainForm>(*system, live, QStringLiteral(VELMORA_RUNTIME_DIR));
        form->LoadSkin(QStringLiteral("metronome"));
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    ~MainWindowTest() override { form->clock().StopLabelClick(); }

    QSize screen() const { return QGuiApplication::primaryScreen()->geometry().size(); }
    template <class T> T* child(const char* name) const
    {
        return form->findChild<T*>(QLatin1String(name));
    }
    // Through the window, as the system delivers keys: the window passes them on
    // to the focused control.
    void key(Qt::Key k) { QTest::keyClick(form->windowHandle(), k); }
    // Pixels of one colour where the counter shows the bar number, as the
    // screen would show them.
    int figurePixels(QColor color) const
    {
        QWidget* counter = form->BarPanel();
        const QImage shown =
            counter->grab(counter->findChild<QWidget*>("BarLabel")->geometry()).toImage();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixelColor(x, y) == color;
        return n;
    }

    QTemporaryDir elsewhere;
    velmora::LiveSettings live;
    velmora::RecordingMidiOutput* output = nullptr;
    std::unique_ptr<velmora::MidiSystem> system;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(MainWindowTest, StartsFullScreenAt120BesideItsExecutable)
{
    EXPECT_EQ(QDir::currentPath(), QDir(QStringLiteral(VELMORA_RUNTIME_DIR)).canonicalPath());
    EXPECT_EQ(form->windowTitle(), "Velmora");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->geometry().size(), screen());
    EXPECT_EQ(form->clock().Tempo(), 120);
    EXPECT_EQ(child<QComboBox>("TempoBox")->currentText(), "Allegro (120 bpm)");
    EXPECT_EQ(form->LyricsLabel()->text(), "Welcome to Velmora");
    // What a sync server sends is the line as shown.
    EXPECT_EQ(form->clock().Snapshot().lyric, "Welcome to Velmora");
    // The display is centred on the screen; the metronome skin puts the counter
    // 420 pixels below its top.
    EXPECT_EQ(form->Mask()->pos(),
              QPoint((screen().width() - 600) / 2, (screen().height() - 600) / 2));
    EXPECT_EQ(form->BarPanel()->y(), form->Mask()->y() + 420);
}

TEST_F(MainWindowTest, EveryCommandCarriesItsHintAndShowsWhetherItIsAvailable)
{
    // Commands whose window or feature has not arrived are greyed, say so in
    // their hint and take no click.
    struct Hint
    {
        const char* name;
        const char* hint;
        bool available;
    };
    const Hint hints[] = {
        {"PlayLabel", "Play and Stop Metronome in Free Mode (Space bar)", true},
        {"SettingsLabel", "Configure Velmora", false},
        {"SongLabel", "Create and Edit songs", false},
        {"ModesLabel", "Change metronome modes", true},
        {"HelpLabel", "Open Help Documents", false},
        {"AboutLabel", "About Author", false},
        {"ExitLabel", "Exit Velmora", true},
        {"MinLabel", "Minimize Application", true},
        {"CloseLabel", "Close Application", true},
        {"Sound", "Toggle Sound Enabled", true},
        {"VST", "Sync with server is active, click to disconnect", true},
        {"PlayLabel1", "Play selected song from PlayList", false},
        {"PauseLabel", "Pause song", true},
        {"StopLabel", "Stop", true},
        {"NextLabel", "Next Song", false},
        {"AddLabel", "Add Song", false},
        {"RemoveLabel", "Remove Song", false},
        {"LoadLabel", "Load PlayList", false},
        {"SaveLabel", "Save PlayList", false},
        {"TempoEdit", "Tempo Value", true},
        {"Up", "Beats in bar", true},
        {"Down", "Beat duration", true},
    };
    for (const auto& [name, hint, available] : hints) {
        QWidget* w = child<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        const QString expected =
            available ? QString::fromLatin1(hint) : QString::fromLatin1(hint) + " (not available yet)";
        EXPECT_EQ(w->toolTip(), expected) << name;
        EXPECT_EQ(w->isEnabled(), available) << name;
        const QString n = QString::fromLatin1(name);
        if (n.endsWith("Label") || n.endsWith("Label1") || n == "Sound" || n == "VST") {
            EXPECT_EQ(w->cursor().shape(), available ? Qt::PointingHandCursor : Qt::ArrowCursor)
                << name;
        }
    }
    EXPECT_EQ(child<QWidget>("Tempo")->toolTip(), "Tempo: 120");
    EXPECT_FALSE(child<QWidget>("VST")->isVisible());

    // A window attached to its command makes the command available.
    QWidget settingsWindow;
    form->setCommandWindow(TMainForm::CommandWindow::Settings, &settingsWindow);
    EXPECT_TRUE(child<QWidget>("SettingsLabel")->isEnabled());
    EXPECT_EQ(child<QWidget>("SettingsLabel")->toolTip(), "Configure Velmora");
    form->SettingsLabelClick();
    EXPECT_TRUE(settingsWindow.isVisible());
    settingsWindow.hide();
    form->setCommandWindow(TMainForm::CommandWindow::Settings, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    struct Item
    {
        const char* name;
        const char* text;
        bool checkable;
        bool available;
    };
    const Item items[] = {{"Wait", "Wait for Connections\tF5", true, false},
                          {"SyncTo", "Sync with Server\tF6", false, false},
                          {"TextOnly", "Text Only\tF7", true, true},
                          {"PlaySound1", "Sound Enabled\tF8", true, true}};
    for (const auto& item : items) {
        auto* action = child<QAction>(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->isCheckable(), item.checkable) << item.name;
        EXPECT_EQ(action->isEnabled(), item.available) << item.name;
    }
    // F5 clicks Wait, which is not available yet: nothing is checked.
    key(Qt::Key_F5);
    EXPECT_FALSE(child<QAction>("Wait")->isChecked());
    // The sound item's check mark is the sound switch.
    EXPECT_TRUE(child<QAction>("PlaySound1")->isChecked());
    key(Qt::Key_F8);
    EXPECT_FALSE(child<QAction>("PlaySound1")->isChecked());
    child<QAction>("PlaySound1")->trigger();
    EXPECT_TRUE(form->clock().soundOn());
    EXPECT_TRUE(child<QAction>("PlaySound1")->isChecked());
}

TEST_F(MainWindowTest, TheLyricLineFollowsTheLiveSettings)
{
    // A new font puts the line at the bottom, two lines of its size high.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(20);
    live.setLyricsFont(font, Qt::red);
    EXPECT_EQ(form->LyricsLabel()->font().family(), "DejaVu Serif");
    EXPECT_EQ(form->LyricsLabel()->geometry(), QRect(0, screen().height() - 40, screen().width(), 40));

    // In the text-only mode a new font leaves the line where it is, and the
    // double-size switch applies at once.
    key(Qt::Key_F7);
    const QRect filled = form->LyricsLabel()->geometry();
    font.setPointSize(28);
    live.setLyricsFont(font, Qt::white);
    EXPECT_EQ(form->LyricsLabel()->geometry(), filled);
    live.setDoubleFont(false);
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 28);
    live.setDoubleFont(true);
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 56);
    key(Qt::Key_F7);
    live.setDoubleFont(false); // outside the text-only mode it does not touch the size
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 28);

    // The auto-hide obeys its switch.
    live.setAutoHide(false);
    form->PlayLabelClick();
    form->HideTimerTimer();
    EXPECT_TRUE(form->controlsShown());
}

TEST_F(MainWindowTest, KeysActOnlyWhileTheMainWindowIsActiveAndNotFollowingAServer)
{
    key(Qt::Key_Space);
    EXPECT_TRUE(form->clock().Playing());
    key(Qt::Key_Space);
    EXPECT_FALSE(form->clock().Playing());

    key(Qt::Key_F8);
    EXPECT_FALSE(form->clock().soundOn());
    key(Qt::Key_F8);
    EXPECT_TRUE(form->clock().soundOn());

    // Enter outside song mode opens nothing and changes nothing.
    key(Qt::Key_Return);
    EXPECT_FALSE(form->clock().Paused());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Another window active: the table does nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->ApplicationEvents1ShortCut(Qt::Key_Space);
    EXPECT_FALSE(form->clock().Playing());
    other.close();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // Following a server: no key of the table acts.
    form->clock().setPlayMode(velmora::PlayMode::SyncClient);
    key(Qt::Key_Space);
    key(Qt::Key_F7);
    EXPECT_FALSE(form->clock().Playing());
    EXPECT_FALSE(form->textOnlyChecked());
    form->clock().setPlayMode(velmora::PlayMode::Free);
}

TEST_F(MainWindowTest, TheTempoFieldTakesDigitsAndSpaceStillStartsTheClock)
{
    auto* edit = child<QSpinBox>("TempoEdit");
    edit->setFocus();
    edit->selectAll();
    key(Qt::Key_9);
    key(Qt::Key_0);
    EXPECT_EQ(form->clock().Tempo(), 90);
    key(Qt::Key_Space); // the key table acts; the field keeps what was typed
    EXPECT_TRUE(form->clock().Playing());
    EXPECT_EQ(edit->text(), "90");
    key(Qt::Key_X);
    key(Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "90");
    key(Qt::Key_Space);
    EXPECT_FALSE(form->clock().Playing());
}

TEST_F(MainWindowTest, TapTempoAndTheArrowKeys)
{
    using velmora::PlayMode;
    auto* tempoPanel = form->findChild<velmora::TempoPanel*>("TempoPanel");
    ASSERT_NE(tempoPanel, nullptr);
    // Two taps 500 ms apart are 120; a pause of more than two seconds starts over.
    struct Tap
    {
        double atMs;
        int tempo;
    };
    form->clock().SetTempo(77);
    const Tap taps[] = {{1000, 77}, {1500, 120}, {2000, 120}, {5000, 120}, {5750, 80}};
    for (const auto& t : taps) {
        tempoPanel->TapLabelClick(t.atMs);
        EXPECT_EQ(form->clock().Tempo(), t.tempo) << t.atMs;
    }
    EXPECT_EQ(child<QComboBox>("TempoBox")->currentText(), "=Custom (80 bpm)=");
    // Taps too close or too far apart are clamped to the tempo range.
    tempoPanel->TapLabelClick(9000);
    tempoPanel->TapLabelClick(9100);
    EXPECT_EQ(form->clock().Tempo(), 240);
    tempoPanel->TapLabelClick(20000);
    tempoPanel->TapLabelClick(21990);
    tempoPanel->TapLabelClick(23980);
    EXPECT_EQ(form->clock().Tempo(), 30);
    tempoPanel->TapLabelClick(30000);
    tempoPanel->TapLabelClick(31999);
    EXPECT_EQ(form->clock().Tempo(), 30); // 30 bpm is the slowest a 2 s gap allows

    // T taps too (two at once: the fastest tempo); the arrows step by one.
    form->clock().SetTempo(100);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(form->clock().Tempo(), 101);
    key(Qt::Key_T);
    key(Qt::Key_T);
    EXPECT_EQ(form->clock().Tempo(), 240);
    // The arrows in a number field step that field only.
    child<QSpinBox>("Up")->setFocus();
    key(Qt::Key_Up);
    EXPECT_EQ(form->clock().Up(), 5);
    EXPECT_EQ(form->clock().Tempo(), 240);

    // Following a server, neither acts.
    form->setFocus();
    form->clock().setPlayMode(PlayMode::SyncClient);
    key(Qt::Key_Down);
    key(Qt::Key_T);
    key(Qt::Key_T);
    EXPECT_EQ(form->clock().Tempo(), 240);
    form->clock().setPlayMode(PlayMode::Free);
}

TEST_F(MainWindowTest, TheTapButtonTapsWithTheMouse)
{
    auto* tap = child<QPushButton>("TapLabel");
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->toolTip(), "Tap the tempo (T)");
    form->clock().SetTempo(100);
    QTest::mouseClick(tap, Qt::LeftButton);
    EXPECT_EQ(form->clock().Tempo(), 100); // one tap is no tempo yet
    QTest::mouseClick(tap, Qt::LeftButton);
    EXPECT_EQ(form->clock().Tempo(), 240); // two at once: the fastest tempo
    EXPECT_EQ(child<QComboBox>("TempoBox")->currentText(), "=Custom (240 bpm)=");
    // A follower's tempo is the server's.
    form->clock().SetTempo(100);
    form->clock().setPlayMode(velmora::PlayMode::SyncClient);
    QTest::mouseClick(tap, Qt::LeftButton);
    QTest::mouseClick(tap, Qt::LeftButton);
    EXPECT_EQ(form->clock().Tempo(), 100);
    form->clock().setPlayMode(velmora::PlayMode::Free);
}

TEST_F(MainWindowTest, APausedMetronomeSaysSoAndKeepsItsControls)
{
    auto* pauseMark = child<QLabel>("PauseMark");
    ASSERT_NE(pauseMark, nullptr);
    EXPECT_FALSE(pauseMark->isVisible());
    form->PlayLabelClick();
    form->ApplicationEvents1Message(QPoint(500, 500));
    form->HideTimerTimer();
    ASSERT_FALSE(form->controlsShown());
    form->PauseLabelClick();
    EXPECT_TRUE(pauseMark->isVisible());
    EXPECT_TRUE(form->controlsShown()); // pausing brings the controls back
    form->HideTimerTimer();
    EXPECT_TRUE(form->controlsShown()); // and they stay while paused
    // The counter is dimmed: its figures are drawn, no longer in full lime.
    EXPECT_EQ(figurePixels(QColor(0, 255, 0)), 0);
    EXPECT_GT(figurePixels(QColor(0x2E, 0x7A, 0x2E)), 100);
    form->PauseLabelClick();
    EXPECT_FALSE(pauseMark->isVisible());
    EXPECT_GT(figurePixels(QColor(0, 255, 0)), 100);
}

// In a Link session the readout ends with the number of other Link
// applications, through tempo and signature changes, until Link goes off.
TEST_F(MainWindowTest, TheTempoReadoutCountsLinkPeers)
{
    auto* readout = child<QLabel>("TempoReadout");
    ASSERT_NE(readout, nullptr);
    form->beatView().showLinkPeers(2);
    EXPECT_EQ(readout->text(), "♩ = 120  ·  4/4\nLink · 2 peers");
    form->clock().SetTempo(96);
    EXPECT_EQ(readout->text(), "♩ = 96  ·  4/4\nLink · 2 peers");
    form->beatView().showLinkPeers(1);
    EXPECT_EQ(readout->text(), "♩ = 96  ·  4/4\nLink · 1 peer");
    form->beatView().showLinkPeers(0);
    EXPECT_EQ(readout->text(), "♩ = 96  ·  4/4\nLink · 0 peers");
    form->beatView().showLinkPeers(std::nullopt);
    EXPECT_EQ(readout->text(), "♩ = 96  ·  4/4");
    // Without Link attached, its menu item is offered disabled and unchecked.
    EXPECT_FALSE(form->ModePopup().linkItem()->isEnabled());
    EXPECT_FALSE(form->ModePopup().linkItem()->isChecked());
}

TEST_F(MainWindowTest, TheTempoReadsUnderTheCounter)
{
    auto* readout = child<QLabel>("TempoReadout");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->text(), "♩ = 120  ·  4/4");
    const auto limePixels = [&] {
        const QImage shown = readout->grab().toImage();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    const QImage at120 = readout->grab().toImage();
    EXPECT_GT(limePixels(), 50);
    form->clock().setTimeSignature(6, 8);
    form->clock().SetTempo(90);
    EXPECT_EQ(readout->text(), "♩ = 90  ·  6/8");
    EXPECT_TRUE(readout->isVisible());
    EXPECT_NE(readout->grab().toImage(), at120); // what shows follows the text
    EXPECT_GT(limePixels(), 50);
    EXPECT_EQ(readout->y(), form->BarPanel()->geometry().bottom() + 4);
    key(Qt::Key_F7);
    EXPECT_FALSE(readout->isVisible()); // the lyrics fill the screen
    key(Qt::Key_F7);
    EXPECT_TRUE(readout->isVisible());
    // A follower shows the tempo the server's replies set.
    form->clock().setPlayMode(velmora::PlayMode::SyncClient);
    form->clock().SetTempo(132);
    EXPECT_EQ(readout->text(), "♩ = 132  ·  6/8");
    form->clock().setPlayMode(velmora::PlayMode::Free);
}

TEST_F(MainWindowTest, F7TogglesTextOnlyLikeTheMenuItem)
{
    key(Qt::Key_F7);
    EXPECT_TRUE(form->textOnlyChecked());
    EXPECT_FALSE(form->Mask()->isVisible());
    EXPECT_TRUE(form->LyricsLabel()->wordWrap());
    EXPECT_EQ(form->LyricsLabel()->geometry(),
              QRect(150, 0, screen().width() - 300, screen().height()));
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 72); // doubled
    EXPECT_EQ(form->BarPanel()->y(), screen().height() - form->BarPanel()->height() - 16);

    child<QAction>("TextOnly")->trigger(); // the menu item: the same toggle
    EXPECT_FALSE(form->textOnlyChecked());
    EXPECT_TRUE(form->Mask()->isVisible());
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 36);
    EXPECT_EQ(form->BarPanel()->y(), form->Mask()->y() + 420); // the skin placed it again
}

TEST_F(MainWindowTest, ControlsHideWhilePlayingAndComeBackOnAMove)
{
    const QPoint maskAt = form->Mask()->pos();
    const int counterTop = form->BarPanel()->y();
    const char* panels[] = {"MenuPanel", "PlaylistPanel", "TempoPanel", "Sound", "SysPanel"};

    form->HideTimerTimer(); // stopped: never hides
    EXPECT_TRUE(form->controlsShown());

    form->PlayLabelClick();
    form->ApplicationEvents1Message(QPoint(500, 500)); // sets the last position
    form->HideTimerTimer();
    EXPECT_FALSE(form->controlsShown());
    for (const char* p : panels)
        EXPECT_FALSE(child<QWidget>(p)->isVisible()) << p;
    EXPECT_EQ(form->Mask()->pos(), maskAt - QPoint(0, 40));
    EXPECT_EQ(form->BarPanel()->y(), counterTop - 40);

    // Small moves add up from the last position: 9 pixels away does nothing,
    // 10 away shows the controls.
    form->ApplicationEvents1Message(QPoint(505, 504));
    EXPECT_FALSE(form->controlsShown());
    form->ApplicationEvents1Message(QPoint(506, 504));
    EXPECT_TRUE(form->controlsShown());
    for (const char* p : panels)
        EXPECT_TRUE(child<QWidget>(p)->isVisible()) << p;
    EXPECT_EQ(form->Mask()->pos(), maskAt);
    EXPECT_EQ(form->BarPanel()->y(), counterTop);

    // Stopping brings them back too.
    form->HideTimerTimer();
    EXPECT_FALSE(form->controlsShown());
    form->PlayLabelClick();
    EXPECT_TRUE(form->controlsShown());
}

TEST_F(MainWindowTest, CounterStaysCentredAsItsNumbersGrow)
{
    for (const char* bar : {"-1", "9", "10", "128"}) {
        form->clock().setCounter(bar, "3");
        form->AlignCounter();
        auto* barLabel = form->BarPanel()->findChild<QLabel*>("BarLabel");
        auto* slash = form->BarPanel()->findChild<QLabel*>("Slash");
        auto* beat = form->BarPanel()->findChild<QLabel*>("BeatLabel");
        EXPECT_EQ(barLabel->text(), bar);
        const int sum = barLabel->width() + slash->width() + beat->width();
        EXPECT_EQ(form->BarPanel()->width(), sum + 32) << bar;
        EXPECT_EQ(barLabel->x(), 12) << bar;
        EXPECT_EQ(slash->x(), 12 + barLabel->width() + 4) << bar;
        EXPECT_EQ(beat->x(), slash->x() + slash->width() + 4) << bar;
        EXPECT_EQ(form->BarPanel()->x(), (screen().width() - form->BarPanel()->width()) / 2) << bar;
    }
}

TEST_F(MainWindowTest, LyricsShrinkToFitAndShowAnAmpersandAsItself)
{
    form->clock().setLyric(QStringLiteral("Rock & Roll"));
    form->AutoSizeLyrics();
    EXPECT_EQ(form->LyricsLabel()->text(), "Rock & Roll");
    EXPECT_EQ(form->LyricsLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->LyricsLabel()->font().pointSize(), 36);

    form->clock().setLyric(QString(200, QLatin1Char('W')));
    form->AutoSizeLyrics();
    const int size = form->LyricsLabel()->font().pointSize();
    EXPECT_LT(size, 36);
    QFont measure = form->font();
    measure.setPointSize(size);
    EXPECT_LE(QFontMetrics(measure).horizontalAdvance(form->LyricsLabel()->text()),
              screen().width());
    measure.setPointSize(size + 1);
    EXPECT_GT(QFontMetrics(measure).horizontalAdvance(form->LyricsLabel()->text()),
              screen().width());
}

TEST_F(MainWindowTest, TicksAnimateTheDisplayAndStoppingBlanksIt)
{
    ASSERT_TRUE(form->LoadSkin(QStringLiteral("radar")));
    const QImage blank = form->displayImage();
    EXPECT_EQ(form->BarPanel()->y(), form->Mask()->y() + (600 - form->BarPanel()->height()) / 2);
    form->clock().PlayLabelClick();
    form->clock().TimerTimer(); // tick 0: frame 0 in the upper-left quadrant
    const QImage frame0 = form->displayImage();
    EXPECT_EQ(form->LastDrawnTick(), 0);
    EXPECT_NE(frame0.copy(0, 0, 300, 300), blank.copy(0, 0, 300, 300));
    EXPECT_EQ(frame0.copy(300, 0, 300, 600), blank.copy(300, 0, 300, 600));
    // What the window shows is the display picture.
    EXPECT_EQ(form->Mask()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(150, 150),
              frame0.pixel(150, 150));
    form->clock().StopLabelClick();
    EXPECT_EQ(form->displayImage(), blank);
}

TEST_F(MainWindowTest, WithoutAnOutputTheSoundSwitchSaysWhyAndAPlayTellsOnce)
{
    using velmora::OutputFault;
    const auto picture = [](std::string_view file) {
        return velmora::loadPicture(QStringLiteral(VELMORA_RUNTIME_DIR), file).toImage();
    };
    const auto shows = [&](QLabel* label, std::string_view file) {
        return label->pixmap().toImage() == picture(file);
    };
    auto* sound = child<QLabel>("Sound");
    auto* notice = child<QLabel>("SoundNotice");
    ASSERT_NE(notice, nullptr);
    QWidget settingsWindow;
    form->setCommandWindow(TMainForm::CommandWindow::Settings, &settingsWindow);
    EXPECT_TRUE(shows(sound, velmora::artwork::SoundOnFile));
    EXPECT_FALSE(notice->isVisible());

    // An output that fails to open, as the built-in synthesizer does on a
    // machine without an audio device.
    output->setAvailable(false, OutputFault::NoAudioDevice);
    const auto beats = [&](int ticks) {
        for (int i = 0; i < ticks; ++i)
            form->clock().TimerTimer();
    };
    form->clock().PlayLabelClick();
    beats(2); // tick 1 plays the opening beat
    EXPECT_TRUE(shows(sound, velmora::artwork::SoundSilentFile));
    EXPECT_EQ(sound->toolTip(),
              "No audio output: no audio device could be opened\nToggle Sound Enabled");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("No audio device could be opened."));
    EXPECT_TRUE(notice->text().contains("Settings"));
    // A click on the notice opens the settings; the silent beats after it tell
    // nobody again.
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_TRUE(settingsWindow.isVisible());
    EXPECT_FALSE(notice->isVisible());
    settingsWindow.hide();
    beats(48);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(output->messageCount(), 0u);

    // Switched off, the switch shows the user's choice.
    form->SoundClick();
    EXPECT_TRUE(shows(sound, velmora::artwork::SoundOffFile));
    EXPECT_EQ(sound->toolTip(), "Toggle Sound Enabled");
    form->SoundClick();
    EXPECT_TRUE(shows(sound, velmora::artwork::SoundSilentFile));

    // The output comes back: a beat within the retry interval (a second) is
    // heard and the switch says so.
    output->setAvailable(true);
    QTest::qWait(1100);
    beats(12);
    EXPECT_TRUE(shows(sound, velmora::artwork::SoundOnFile));
    EXPECT_EQ(sound->toolTip(), "Toggle Sound Enabled");
    // The beats sound from the timer's thread at their times.
    EXPECT_TRUE(QTest::qWaitFor([&] { return output->messageCount() > 0; }, 3000));

    // A later silence (a port unplugged while stopped) is told again at the
    // next start, with its own cause.
    form->clock().StopLabelClick();
    output->setAvailable(false, OutputFault::PortGone);
    form->clock().PlayLabelClick();
    beats(12);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("The MIDI port is gone."));
    form->clock().StopLabelClick();
    form->setCommandWindow(TMainForm::CommandWindow::Settings, nullptr);
}

TEST_F(MainWindowTest, TryingTheOutputAtStartShowsTheStateWithoutANotice)
{
    output->setAvailable(false, velmora::OutputFault::NoSoundFont);
    auto* sound = child<QLabel>("Sound");
    form->engine().checkOutput(); // on a thread of its own; the answer comes back here
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sound->toolTip().startsWith("No audio output"); }, 5000));
    EXPECT_EQ(sound->toolTip(),
              "No audio output: no General MIDI soundfont was found\nToggle Sound Enabled");
    EXPECT_FALSE(child<QLabel>("SoundNotice")->isVisible());
}
