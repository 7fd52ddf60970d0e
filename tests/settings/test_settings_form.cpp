/*
 * Tests the settings dialog against a fake host and a fake MIDI generator, in a temporary runtime
 * folder that holds one empty folder and one coloured preview image per skin. create() builds a
 * new store, new live settings and a new font recorder, then a new form. Destroying the form
 * stands for the application's exit and writes the store. exitAndReopen() then reads that file
 * back through QSettings, so each test can check both what the dialog shows and what it persists.
 * Stored values are planted beforehand with store(), after fresh() has ended the previous run and
 * deleted the file.
 */
#include "LyricsFontDialog.h"
#include "SettingsDoubles.h"
#include "SettingsStore.h"
#include "SettingsUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A colour per skin preview, so the picture shown says which file was drawn.
const QColor PreviewColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
// Pairs by index with PreviewColors and names the same four skins FakeHost accepts; for example
// "metronome" is index 3, so its preview is yellow.
const char* const SkinNames[] = {"radar", "infinity", "ball", "metronome"};

class SettingsFormTest : public ::testing::Test
{
protected:
    // A skin's folder must exist for the dialog to offer it; the skin-list test deletes one folder
    // to show this. The previews are 100×100 so previewPixel can read their centre.
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        QDir root(runtime.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("images")));
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(SkinNames[i]);
            ASSERT_TRUE(root.mkpath(QStringLiteral("skins/") + name));
            QImage preview(100, 100, QImage::Format_RGB32);
            preview.fill(PreviewColors[i]);
            ASSERT_TRUE(
                preview.save(root.filePath(QStringLiteral("images/preview_%1.png").arg(name))));
        }
    }

    // Keeping the store inside the temporary folder means it is deleted with the fixture, so no
    // test sees another test's file.
    QString storePath() const { return runtime.filePath(QStringLiteral("Velmora.conf")); }

    // The file is prepared and read back through Qt's own INI reader and writer,
    // as earlier versions kept it: the store must read what they wrote, and they
    // must be able to read what it writes.
    std::unique_ptr<QSettings> openStore() const
    {
        return std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
    }

    // The QSettings object writes the value to the file when s is destroyed at the end of this
    // call, so a form created afterwards reads it.
    void store(const char* name, const QVariant& value)
    {
        auto s = openStore();
        s->setValue(QLatin1String(name), value);
    }

    // Ends the previous run (which writes its settings) and empties the store.
    void fresh()
    {
        // The form goes first because its destructor writes the store through settings; deleting
        // the file last keeps that final write from reaching the next run.
        form.reset();
        settings.reset();
        QFile::remove(storePath());
    }

    // The old form is destroyed while the old store still exists, so its exit write happens before
    // the store is replaced. FontChanges connects before the form is built, so the font announced
    // during construction is recorded.
    TSettingsForm& create()
    {
        form.reset();
        settings = std::make_unique<velmora::SettingsStore>(storePath());
        live = std::make_unique<velmora::LiveSettings>();
        fontChanges = std::make_unique<FontChanges>(*live);
        form = std::make_unique<TSettingsForm>(*settings, *live, host, midi, runtime.path());
        return *form;
    }

    // Destroying the form is the application's exit: it writes the store.
    std::unique_ptr<QSettings> exitAndReopen()
    {
        // The same order as in fresh(): the form writes at exit, then the store is released, then
        // the file is read with Qt's own INI reader.
        form.reset();
        settings.reset();
        return openStore();
    }

    QTemporaryDir runtime;
    // Each run of the application starts with the defaults in force.
    std::unique_ptr<velmora::LiveSettings> live;
    std::unique_ptr<FontChanges> fontChanges;
    // host and midi live for the whole test and survive create(), so the calls they record pile up
    // across runs unless a test clears them.
    FakeHost host;
    FakeMidi midi;
    std::unique_ptr<velmora::SettingsStore> settings;
    std::unique_ptr<TSettingsForm> form;
};

// Reads the centre of the 100×100 preview, whose colour tells which skin's file was drawn; the
// unknown-skin test expects white when no preview is shown.
QColor previewPixel(const TSettingsForm& f)
{
    return f.SkinImage()->pixmap().toImage().pixelColor(50, 50);
}

} // namespace

TEST_F(SettingsFormTest, EmptyStoreGivesTheDefaultsAndWritesAllFourteenValuesAtExit)
{
    // Device 0 cannot be opened, so the search has to move on to device 1.
    midi.devices = {"Busy Port", "Velmora Synth", "USB MIDI"};
    midi.available = {false, true, true};
    auto& f = create();

    EXPECT_EQ(f.LyricsFont().family(), "Trebuchet MS");
    EXPECT_EQ(f.LyricsFontSize(), 36);
    EXPECT_TRUE(f.LyricsFont().bold());
    // Aqua is R 0, G 255, B 255; the store keeps it as 0xBBGGRR, which is why the value written at
    // exit is 0xFFFF00.
    EXPECT_EQ(f.LyricsColor(), QColor(0, 255, 255));
    EXPECT_EQ(f.FontButton()->text(), "Trebuchet MS, 36px");
    ASSERT_FALSE(fontChanges->fonts.empty()); // the lyric line takes it from the live settings
    EXPECT_EQ(fontChanges->fonts.back().first, f.LyricsFont());
    EXPECT_EQ(live->lyricsFont(), f.LyricsFont());

    EXPECT_TRUE(f.TipsBox()->isChecked());
    EXPECT_TRUE(f.AutoReduce()->isChecked());
    EXPECT_TRUE(f.DoubleBox()->isChecked());
    EXPECT_TRUE(f.AutoHide()->isChecked()); // on by default here; the hiding obeys it
    EXPECT_FALSE(f.LinkBox()->isChecked());

    // "Side Stick" is shown; the generator already has that sound and is not told.
    EXPECT_EQ(f.InstrumentsBox()->currentText(), "Side Stick");
    EXPECT_TRUE(midi.setInstrumentCalls.empty());
    // Codes are the list position plus 128; Side Stick sits at position 2, giving 130, and 2 is
    // what gets stored.
    EXPECT_EQ(f.InstrumentCode(), 130);

    // Each slider runs opposite to its volume, so volume = 100 − position: beat slider 70 gives
    // 30, bar slider 30 gives 70.
    EXPECT_EQ(f.BeatVol()->value(), 70);
    EXPECT_EQ(f.BarVol()->value(), 30);
    EXPECT_EQ(f.BeatVolume(), 30);
    EXPECT_EQ(f.BarVolume(), 70);

    // With nothing stored, the skin loaded at start is "metronome", and its preview is yellow.
    EXPECT_EQ(host.loadedSkins, QStringList{"metronome"});
    EXPECT_EQ(f.SkinBox()->currentText(), "Metronome");
    EXPECT_EQ(f.PendingSkin(), "metronome");
    EXPECT_EQ(previewPixel(f), QColor(Qt::yellow));

    // The first device that opens is chosen, after trying the busy one.
    EXPECT_EQ(f.DevicesBox()->currentIndex(), 1);
    // SetDevice(0) fails the availability check, then SetDevice(1) succeeds and the search stops.
    EXPECT_EQ(midi.setDeviceCalls, (std::vector<int>{0, 1}));
    EXPECT_EQ(f.DevicesBox()->itemText(2), "USB MIDI");

    // Both splash texts come before the skin load.
    EXPECT_EQ(host.log, (QStringList{"splash Loading settings...", "splash Loading skin...",
                                     "load metronome"}));

    const auto s = exitAndReopen();
    for (const char* name :
         {"FontName", "FontSize", "FontColor", "FontStyle", "AutoReduce", "ShowTips", "Device",
          "Instrument", "AutoHide", "BeatVolume", "BarVolume", "Skin", "DoubleFont", "LinkEnabled"})
        EXPECT_TRUE(s->contains(QLatin1String(name))) << name;
    EXPECT_EQ(s->value("FontColor").toInt(), 0xFFFF00);
    // 1 is the bold bit alone, matching the bold default font.
    EXPECT_EQ(s->value("FontStyle").toInt(), 1);
    EXPECT_EQ(s->value("Device").toInt(), 1);
    EXPECT_EQ(s->value("Instrument").toInt(), 2);
    // The slider position (70) is written, not the beat volume (30).
    EXPECT_EQ(s->value("BeatVolume").toInt(), 70);
    EXPECT_EQ(s->value("Skin").toString(), "metronome");
    EXPECT_EQ(s->value("LinkEnabled").toInt(), 0);
    EXPECT_TRUE(host.errors.isEmpty());
}

// FontStyle bits are bold 1, italic 2, underline 4, strike-out 8. A stored value replaces the
// default bold entirely: 6 gives italic and underline only, and 9 gives bold and strike-out.
TEST_F(SettingsFormTest, FontStyleBitsReplaceTheStyle)
{
    struct Case
    {
        QVariant stored; // invalid = missing
        bool bold, italic, underline, strikeOut;
    };
    // An absent key is the one case that keeps the default bold.
    const Case cases[] = {
        {6, false, true, true, false},           {0, false, false, false, false},
        {QVariant(), true, false, false, false}, {15, true, true, true, true},
        {9, true, false, false, true},
    };
    for (const auto& c : cases) {
        fresh();
        if (c.stored.isValid()) store("FontStyle", c.stored);
        const QFont font = create().LyricsFont();
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.strikeOut(), c.strikeOut);
        EXPECT_EQ(live->lyricsFont(), font);
    }
}

// The lyric line is laid out at twice the font size: a stored size it cannot take
// never reaches it, and the next exit writes the size in force.
TEST_F(SettingsFormTest, AFontSizeTheLyricLineCannotTakeNeverReachesIt)
{
    // 2147483647 doubled does not fit in an int, so the size falls back to the default 36 both on
    // the button and in the live font.
    store("FontSize", 2147483647);
    auto& f = create();
    EXPECT_EQ(live->lyricsFont().pointSize(), 36);
    EXPECT_EQ(f.FontButton()->text(), "Trebuchet MS, 36px");
    EXPECT_EQ(exitAndReopen()->value("FontSize").toInt(), 36);
}

TEST_F(SettingsFormTest, StoredDeviceTheListCannotHoldSelectsNothing)
{
    // Only two devices exist; index 5 selects no entry, the generator is never given a device (it
    // stays at -1), and -1 is written back.
    store("Device", 5);
    auto& f = create();
    EXPECT_EQ(f.DevicesBox()->count(), 2);
    EXPECT_EQ(f.DevicesBox()->currentIndex(), -1);
    EXPECT_EQ(midi.device, -1);
    EXPECT_EQ(exitAndReopen()->value("Device").toInt(), -1);
}

TEST_F(SettingsFormTest, DeviceSearchTriesEachDeviceOnceThenFallsBackToTheDefault)
{
    midi.available = {false, false};
    auto& f = create();
    // Each device is tried once, in order, then SetDevice(-1) selects the generator's default;
    // with an empty list only -1 is tried.
    EXPECT_EQ(midi.setDeviceCalls, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(f.DevicesBox()->currentIndex(), -1);

    fresh();
    midi.devices.clear();
    midi.setDeviceCalls.clear();
    auto& empty = create();
    EXPECT_EQ(empty.DevicesBox()->count(), 0);
    EXPECT_EQ(midi.setDeviceCalls, std::vector<int>{-1});
}

TEST_F(SettingsFormTest, ChoosingADeviceTellsTheGenerator)
{
    store("Device", 0);
    auto& f = create();
    // A key press changes the current index the way a user would, and the generator follows: 0 →
    // 1.
    QTest::keyClick(f.DevicesBox(), Qt::Key_Down); // as the user moves through the list
    EXPECT_EQ(f.DevicesBox()->currentIndex(), 1);
    EXPECT_EQ(midi.device, 1);
}

TEST_F(SettingsFormTest, StoredInstrumentPositions)
{
    struct Case
    {
        int stored;
        int position;
        QString text;
        std::vector<int> generatorCalls;
        int code;
    };
    // The list holds 47 entries, indexes 0 to 46. 47 and -1 select nothing, make no generator
    // call, and leave the code at the generator's 130. In range, code = index + 128, so 23 gives
    // 151.
    const Case cases[] = {
        {23, 23, "Vibraslap ", {151}, 151},
        {0, 0, "Acoustic Bass Drum", {128}, 128},
        {46, 46, "Open Triangle", {174}, 174},
        {47, -1, "", {}, 130},
        {-1, -1, "", {}, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fresh();
        store("Instrument", c.stored);
        midi.setInstrumentCalls.clear();
        auto& f = create();
        EXPECT_EQ(f.InstrumentsBox()->currentIndex(), c.position);
        EXPECT_EQ(f.InstrumentsBox()->currentText(), c.text);
        EXPECT_EQ(midi.setInstrumentCalls, c.generatorCalls);
        EXPECT_EQ(f.InstrumentCode(), c.code);
    }
}

TEST_F(SettingsFormTest, VolumesAreTheReverseOfTheSliderPositions)
{
    struct Case
    {
        int stored;
        int position;
        int volume;
    };
    // Stored positions are clamped to 0..100 before the volume is derived: 150 becomes 100 (volume
    // 0), −5 becomes 0 (volume 100), and 35 gives 65.
    const Case cases[] = {{0, 0, 100}, {100, 100, 0}, {150, 100, 0}, {-5, 0, 100}, {35, 35, 65}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fresh();
        store("BeatVolume", c.stored);
        store("BarVolume", c.stored);
        auto& f = create();
        EXPECT_EQ(f.BeatVol()->value(), c.position);
        EXPECT_EQ(f.BeatVolume(), c.volume);
        EXPECT_EQ(f.BarVol()->value(), c.position);
        EXPECT_EQ(f.BarVolume(), c.volume);
    }
    // The slider's position, not its volume, is what is written back.
    EXPECT_EQ(exitAndReopen()->value("BarVolume").toInt(), 35);
}

TEST_F(SettingsFormTest, MovingASliderChangesTheVolumeAtOnce)
{
    auto& f = create();
    // Only the beat volume changes: position 10 gives 90, while the bar volume stays 70.
    f.BeatVol()->setValue(10);
    EXPECT_EQ(f.BeatVolume(), 90);
    EXPECT_EQ(f.BarVolume(), 70);
    f.BarVol()->setFocus();
    // Key_Up lowers the slider value by one step, from 30 to 29, which raises the bar volume from
    // 70 to 71.
    QTest::keyClick(f.BarVol(), Qt::Key_Up); // towards the top: louder
    EXPECT_EQ(f.BarVol()->value(), 29);
    EXPECT_EQ(f.BarVolume(), 71);
}

TEST_F(SettingsFormTest, SkinListOffersOnlySkinsWhoseFolderExists)
{
    // Removing radar's folder drops it from the list, even though it is the stored skin and the
    // host knows it.
    ASSERT_TRUE(QDir(runtime.filePath("skins/radar")).removeRecursively());
    store("Skin", "radar");
    auto& f = create();
    QStringList entries;
    for (int i = 0; i < f.SkinBox()->count(); ++i)
        entries << f.SkinBox()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Infinity", "Ball", "Metronome"}));
    // The stored skin is no longer offered: nothing is selected.
    EXPECT_EQ(f.SkinBox()->currentIndex(), -1);

    f.SkinBox()->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the test emits it, as a user's choice
    // would.
    emit f.SkinBox()->activated(0);
    EXPECT_EQ(f.PendingSkin(), "infinity");
    EXPECT_EQ(previewPixel(f), QColor(Qt::green));
}

TEST_F(SettingsFormTest, UnknownSkinTextIsLoadedButSelectsNoEntry)
{
    // The unknown name is still passed to the host's loader. The fake loader keeps "radar", so the
    // pending skin is the host's current one, no entry is selected, and no preview is drawn.
    store("Skin", "neon");
    auto& f = create();
    EXPECT_EQ(host.loadedSkins, QStringList{"neon"});
    EXPECT_EQ(f.SkinBox()->currentIndex(), -1);
    EXPECT_EQ(f.PendingSkin(), "radar");
    EXPECT_EQ(previewPixel(f), QColor(Qt::white));
}

TEST_F(SettingsFormTest, OnlyOkAppliesTheChosenSkin)
{
    auto& f = create(); // loads "metronome"
    host.loadedSkins.clear();
    f.show();
    f.SkinBox()->setCurrentIndex(2);
    // Choosing "ball" only records it as pending; the close box discards it, while OK loads it
    // once.
    emit f.SkinBox()->activated(2);
    f.close(); // the close box
    EXPECT_TRUE(host.loadedSkins.isEmpty());
    EXPECT_EQ(host.currentSkin, "metronome");

    f.show();
    QTest::mouseClick(f.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(host.loadedSkins, QStringList{"ball"});

    // OK again with the same skin in force loads nothing.
    f.show();
    QTest::mouseClick(f.CloseButton(), Qt::LeftButton);
    // The host's current skin is already "ball", so OK finds no change and calls no load.
    EXPECT_EQ(host.loadedSkins, QStringList{"ball"});
}

TEST_F(SettingsFormTest, StoredSkinIsTheOneInUseNotTheOneChosen)
{
    auto& f = create();
    f.show();
    f.SkinBox()->setCurrentIndex(1);
    emit f.SkinBox()->activated(1);
    f.close();
    // Only the close box was used, so the host still runs "metronome", and that is what gets
    // written rather than the chosen "infinity".
    EXPECT_EQ(exitAndReopen()->value("Skin").toString(), "metronome");
}

// A stored Link turns Link on again at the next start, through the live
// setting the mode menu's item also changes; the item's change is stored.
TEST_F(SettingsFormTest, LinkEnabledIsStoredAndComesBack)
{
    store("LinkEnabled", true);
    auto& f = create();
    EXPECT_TRUE(f.LinkBox()->isChecked());
    EXPECT_TRUE(live->linkEnabled());
    // The change arrives through the live settings, not the box, and it is still the value written
    // at exit.
    live->setLinkEnabled(false); // the mode menu's item
    EXPECT_EQ(exitAndReopen()->value("LinkEnabled").toInt(), 0);
}

TEST_F(SettingsFormTest, MainWindowIsDisabledWhileShownAndEnabledOnEveryWayOfClosing)
{
    auto& f = create();
    // Every way of closing, hide() included, must turn the main window back on; showing again
    // turns it off each round.
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(f.CloseButton(), Qt::LeftButton); },
        [&] { f.close(); },
        [&] { QTest::keyClick(&f, Qt::Key_Escape); },
        [&] { f.hide(); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        f.show();
        EXPECT_FALSE(host.mainWindowEnabled);
        ways[i]();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(host.mainWindowEnabled);
    }
}

TEST_F(SettingsFormTest, TestButtonWithUnavailableDeviceShowsTheErrorAndPlaysNothing)
{
    auto& f = create();
    // The devices are made unavailable only after create(), so the dialog is built normally and
    // only the test button's probe fails.
    midi.available = {false, false};
    QString shownText;
    QString shownTitle;
    // The box is modal; read it and close it from inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        box->accept();
    });
    QTest::mouseClick(f.TestButton(), Qt::LeftButton);
    // The two sentences are joined by \r, not \n.
    EXPECT_EQ(shownText, QStringLiteral("MIDI is not available on selected device!\r"
                                        "Try to close other MIDI software or setup your device."));
    EXPECT_EQ(shownTitle, "Error");
    EXPECT_TRUE(midi.plays.empty());
}

TEST_F(SettingsFormTest, TestButtonPlaysThreeSecondsAndRestoresTheGenerator)
{
    auto& f = create();
    // The test play runs at duration 100 with 3 loops, and then the values found before (25 and 1)
    // are put back.
    midi.duration = 25;
    midi.loops = 1;
    QTest::mouseClick(f.TestButton(), Qt::LeftButton);
    ASSERT_EQ(midi.plays.size(), 1u);
    EXPECT_EQ(midi.plays[0].duration, 100u);
    EXPECT_EQ(midi.plays[0].loops, 3u);
    EXPECT_EQ(midi.duration, 25u);
    EXPECT_EQ(midi.loops, 1u); // later beats sound once
}

TEST_F(SettingsFormTest, ConfirmedFontTakesEffectAtOnce)
{
    auto& f = create();
    QTest::mouseClick(f.FontButton(), Qt::LeftButton);
    auto* chooser = f.FontDialog();
    ASSERT_TRUE(chooser->isVisible());
    // The default colour 0,255,255 is shown as "Aqua".
    EXPECT_EQ(chooser->colorBox()->currentText(), "Aqua");

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(20);
    chosen.setItalic(true);
    chooser->fontPanel()->setCurrentFont(chosen);
    chooser->colorBox()->setCurrentIndex(chooser->colorBox()->findText("Red"));
    chooser->accept();

    EXPECT_EQ(f.FontButton()->text(), "DejaVu Serif, 20px");
    ASSERT_FALSE(fontChanges->fonts.empty());
    const auto& [font, color] = fontChanges->fonts.back();
    EXPECT_EQ(font.family(), "DejaVu Serif");
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(color, QColor(Qt::red));

    const auto s = exitAndReopen();
    EXPECT_EQ(s->value("FontName").toString(), "DejaVu Serif");
    EXPECT_EQ(s->value("FontSize").toInt(), 20);
    // Red stored as 0xBBGGRR is 0x0000FF; bit 2 of FontStyle is the chosen italic.
    EXPECT_EQ(s->value("FontColor").toInt(), 0x0000FF);
    EXPECT_EQ(s->value("FontStyle").toInt() & 2, 2);
}

TEST_F(SettingsFormTest, CancelledFontChangesNothing)
{
    auto& f = create();
    // Cancelling must not announce a font, even after a colour was picked in the chooser.
    const auto calls = fontChanges->fonts.size();
    QTest::mouseClick(f.FontButton(), Qt::LeftButton);
    f.FontDialog()->colorBox()->setCurrentIndex(0);
    f.FontDialog()->reject();
    EXPECT_EQ(fontChanges->fonts.size(), calls);
    EXPECT_EQ(f.LyricsColor(), QColor(0, 255, 255));
}

TEST_F(SettingsFormTest, TheDisplaySwitchesActOnTheLiveSettingsAtOnce)
{
    auto& f = create();
    struct Switch
    {
        QCheckBox* box;
        bool (velmora::LiveSettings::*value)() const;
    };
    const Switch switches[] = {{f.AutoReduce(), &velmora::LiveSettings::autoReduce},
                               {f.AutoHide(), &velmora::LiveSettings::autoHide},
                               {f.TipsBox(), &velmora::LiveSettings::showTips},
                               {f.DoubleBox(), &velmora::LiveSettings::doubleFont},
                               {f.LinkBox(), &velmora::LiveSettings::linkEnabled}};
    for (const auto& s : switches) {
        // Each box must start in step with its live value; one click then flips the live value at
        // once, without waiting for OK.
        const bool before = ((*live).*s.value)();
        ASSERT_EQ(s.box->isChecked(), before) << s.box->text().toStdString();
        s.box->click();
        EXPECT_EQ(((*live).*s.value)(), !before) << s.box->text().toStdString();
    }
    // The tips window changes the value the other way round; the box follows.
    live->setShowTips(!live->showTips());
    EXPECT_EQ(f.TipsBox()->isChecked(), live->showTips());
    // So does the Link box when the mode menu's item turns Link on or off.
    live->setLinkEnabled(!live->linkEnabled());
    EXPECT_EQ(f.LinkBox()->isChecked(), live->linkEnabled());
}

TEST_F(SettingsFormTest, CaptionsAndHints)
{
    auto& f = create();
    EXPECT_EQ(f.windowTitle(), "Settings");
    EXPECT_EQ(f.size(), QSize(452, 343));
    EXPECT_EQ(f.MidiBox()->title(), " MIDI Configuration ");
    EXPECT_EQ(f.LyricsBox()->title(), "  Display Settings ");
    EXPECT_EQ(f.TestButton()->text(), "Test it!");
    EXPECT_EQ(f.CloseButton()->text(), "OK");
    EXPECT_TRUE(f.CloseButton()->isDefault());

    struct Check
    {
        QCheckBox* box;
        const char* caption;
        const char* hint;
    };
    const Check checks[] = {
        {f.AutoReduce(), "Auto reduce lyrics font size",
         "Reduce font size when whole text can't be displayed"},
        {f.AutoHide(), "Auto hide menus and controls",
         "Hide menus and controls if there is no mouse activity for 5 seconds"},
        {f.TipsBox(), "Show tips on startup",
         "If this box is checked you will get usefull tips and hints on application startup"},
        {f.DoubleBox(), "Double font size in \"Text Only\"", ""},
        {f.LinkBox(), "Ableton Link",
         "Share tempo, bar and start/stop with Ableton Link applications on the network (F9)"},
    };
    for (const auto& c : checks) {
        EXPECT_EQ(c.box->text(), c.caption);
        EXPECT_EQ(c.box->toolTip(), c.hint);
    }
    EXPECT_EQ(f.BeatVol()->toolTip(), "Set volume for \"usual\" beats");
    EXPECT_EQ(f.BarVol()->toolTip(), "Set volume for bar beats");
    EXPECT_EQ(f.SkinBox()->toolTip(), "Set visual style for metronome");
    EXPECT_EQ(f.SkinImage()->toolTip(), "Skin preview");
    // 47 entries, matching the valid stored positions 0 to 46.
    EXPECT_EQ(f.InstrumentsBox()->count(), 47);

    QStringList labels;
    for (const QLabel* label : f.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text :
         {"Choose MIDI device:", "Instrument:", "Volume", "Beat", "Bar", "Metronome skin:"})
        EXPECT_TRUE(labels.contains(QLatin1String(text))) << text;
}

TEST_F(SettingsFormTest, HiddenPrecisionGroupSetsTheTimerMode)
{
    auto& f = create();
    f.show();
    // The precision group stays hidden even with the form shown, but its handlers still switch
    // ultraPrecise both ways.
    EXPECT_FALSE(f.PrecisionBox()->isVisible());
    EXPECT_TRUE(f.Standard()->isChecked());
    f.ExtremeLabelClick();
    EXPECT_TRUE(f.Extreme()->isChecked());
    EXPECT_TRUE(live->ultraPrecise());
    f.StandardLabelClick();
    EXPECT_TRUE(f.Standard()->isChecked());
    EXPECT_FALSE(live->ultraPrecise());
    f.ExtremeClick();
    EXPECT_TRUE(live->ultraPrecise());
    f.close();
}

TEST_F(SettingsFormTest, TipsWindowCanChangeTheTipsSetting)
{
    auto& f = create();
    // The tips window's change is stored as the text "0".
    f.SetShowTips(false);
    EXPECT_FALSE(f.ShowTipsChecked());
    EXPECT_EQ(exitAndReopen()->value("ShowTips").toString(), "0");
}

TEST_F(SettingsFormTest, UnwritableStoreAtExitIsReportedOnce)
{
    // A folder sitting at the store's path makes the write at exit fail; the error is reported
    // once and names the file.
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("Velmora.conf")));
    create();
    form.reset();
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].contains("Velmora.conf"));
}
