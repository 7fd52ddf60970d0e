#include "BeatClock.h"
#include "LinkConnection.h"
#include "LinkSession.h"
#include "LinkTestSupport.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "ModeMenu.h"
#include "QStringPrinter.h"
#include "RecordingMidiOutput.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using velmora::testing::udpSocketsOfThisProcess;
using velmora::testing::waitUntil;

namespace {

constexpr int DiscoveryMs = 10000;
constexpr int ChangeMs = 1000;

// The main window with Link attached as the application attaches it, on the
// recording output.
class LinkWindowTest : public ::testing::Test
{
protected:
    LinkWindowTest()
    {
        std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
        outputs.push_back(std::make_unique<velmora::RecordingMidiOutput>());
        system = std::make_unique<velmora::MidiSystem>(std::move(outputs));
        form = std::make_unique<TMainForm>(*system, live, QStringLiteral(VELMORA_RUNTIME_DIR));
        form->LoadSkin(QStringLiteral("metronome"));
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    ~LinkWindowTest() override { form->clock().StopLabelClick(); }

    void attach() { link = std::make_unique<velmora::LinkConnection>(*form, live); }
    QAction& item() const { return *form->ModePopup().linkItem(); }
    QString readout() const
    {
        return form->findChild<QLabel*>(QStringLiteral("TempoReadout"))->text();
    }
    void pressF9() { form->ApplicationEvents1ShortCut(Qt::Key_F9); }

    velmora::LiveSettings live;
    std::unique_ptr<velmora::MidiSystem> system;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<velmora::LinkConnection> link;
};

} // namespace

// Velmora starts with Link off: nothing is opened for it until the user turns
// it on, and the item offers it unchecked.
TEST_F(LinkWindowTest, WithTheSettingOffNoLinkSocketExists)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    const int before = udpSocketsOfThisProcess();
    attach();
    QCoreApplication::processEvents();
    EXPECT_EQ(udpSocketsOfThisProcess(), before);
    EXPECT_TRUE(item().isEnabled());
    EXPECT_TRUE(item().isCheckable());
    EXPECT_FALSE(item().isChecked());
    EXPECT_EQ(readout(), "♩ = 120  ·  4/4");
    EXPECT_FALSE(link->session().isEnabled());

    // Turned on and off again, Link leaves no socket behind.
    pressF9();
    EXPECT_TRUE(waitUntil([&] { return udpSocketsOfThisProcess() > before; }, DiscoveryMs));
    pressF9();
    EXPECT_TRUE(waitUntil([&] { return udpSocketsOfThisProcess() == before; }, DiscoveryMs));
}

// F9 and the item change the stored setting; the check and the tempo readout
// show what Link does, with the number of peers as they come and go.
TEST_F(LinkWindowTest, TheItemAndTheReadoutShowLinkAndItsPeers)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    attach();
    pressF9();
    EXPECT_TRUE(live.linkEnabled());
    EXPECT_TRUE(item().isChecked());
    EXPECT_TRUE(link->session().isEnabled());
    EXPECT_EQ(readout(), "♩ = 120  ·  4/4\nLink · 0 peers");

    velmora::LinkSession first;
    velmora::LinkSession second;
    first.setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return readout().endsWith("Link · 1 peer"); }, DiscoveryMs))
        << readout().toStdString();
    second.setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return readout().endsWith("Link · 2 peers"); }, DiscoveryMs))
        << readout().toStdString();
    second.setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return readout().endsWith("Link · 1 peer"); }, DiscoveryMs))
        << readout().toStdString();

    // The menu item itself, as a click on it triggers it.
    item().trigger();
    EXPECT_FALSE(live.linkEnabled());
    EXPECT_FALSE(item().isChecked());
    EXPECT_FALSE(link->session().isEnabled());
    EXPECT_EQ(readout(), "♩ = 120  ·  4/4");

    // The settings dialog's box changes the same setting.
    live.setLinkEnabled(true);
    EXPECT_TRUE(item().isChecked());
    EXPECT_TRUE(link->session().isEnabled());
}

// A stored LinkEnabled turns Link on when the window is attached.
TEST_F(LinkWindowTest, AStoredSettingTurnsLinkOnAtStart)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    live.setLinkEnabled(true);
    attach();
    EXPECT_TRUE(link->session().isEnabled());
    EXPECT_TRUE(item().isChecked());
    EXPECT_TRUE(readout().endsWith("Link · 0 peers"));
}

// Following a server of Velmora's own sync pauses Link: the check goes, the
// item waits (disabled) and the setting stays; the end of the following brings
// Link back.
TEST_F(LinkWindowTest, FollowingAServerPausesLinkAndTheItemShowsIt)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    live.setLinkEnabled(true);
    attach();
    form->clock().startSyncClientMode(20.0);
    EXPECT_FALSE(link->session().isEnabled());
    EXPECT_FALSE(item().isChecked());
    EXPECT_FALSE(item().isEnabled());
    EXPECT_TRUE(live.linkEnabled());
    EXPECT_FALSE(readout().contains("Link"));
    pressF9(); // waits with the item
    EXPECT_TRUE(live.linkEnabled());

    form->clock().endSyncClientMode();
    EXPECT_TRUE(link->session().isEnabled());
    EXPECT_TRUE(item().isChecked());
    EXPECT_TRUE(item().isEnabled());
    EXPECT_TRUE(readout().contains("Link · 0 peers"));
}
