#include "BeatClock.h"
#include "ClickArea.h"
#include "EditorDoubles.h"
#include "InputUnit.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "ModeMenu.h"
#include "QStringPrinter.h"
#include "RecordingMidiOutput.h"
#include "SyncClient.h"
#include "SyncConnection.h"
#include "SyncMenu.h"
#include "SyncServer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace velmora;

namespace {

// One copy of Velmora: its main window on a recording output, its input dialog
// and its network sync, on a port of the test's choosing.
struct Copy
{
    RecordingMidiOutput* output = nullptr;
    std::unique_ptr<MidiSystem> midi;
    LiveSettings live;
    ScriptedQuestions questions;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TInputForm> input;
    std::unique_ptr<SyncConnection> sync;

    Copy(quint16 port, SyncFollowing following)
    {
        auto recorder = std::make_unique<RecordingMidiOutput>();
        output = recorder.get();
        std::vector<std::unique_ptr<MidiOutput>> outputs;
        outputs.push_back(std::move(recorder));
        midi = std::make_unique<MidiSystem>(std::move(outputs));
        form = std::make_unique<TMainForm>(*midi, live, QStringLiteral(VELMORA_RUNTIME_DIR));
        input = std::make_unique<TInputForm>(questions, QStringLiteral(VELMORA_RUNTIME_DIR));
        sync = std::make_unique<SyncConnection>(*form, *input, port, following);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~Copy() { form->close(); }

    template <class T> T* child(const char* name) const
    {
        return form->findChild<T*>(QLatin1String(name));
    }
    // The beats heard, as the steady clock's milliseconds of their note-ons.
    std::vector<double> beats() const
    {
        std::vector<double> t;
        for (const auto& m : output->messages())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                t.push_back(
                    std::chrono::duration<double, std::milli>(m.time.time_since_epoch()).count());
        return t;
    }
    bool panelsShown() const
    {
        return child<QWidget>("MenuPanel")->isVisibleTo(form.get()) &&
               child<QWidget>("PlaylistPanel")->isVisibleTo(form.get()) &&
               child<QWidget>("TempoPanel")->isVisibleTo(form.get());
    }
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Answers the next error box with OK and keeps its text.
QString answerNextErrorBox(const std::function<void()>& action)
{
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    poll.start(10);
    action();
    return text;
}

} // namespace

// Two copies on one machine: the first waits for connections and plays, the
// second asks for its host name and follows it, hearing its beats; the indicator
// ends following and gives the second copy its controls back.
TEST(SyncWindows, TwoCopiesFollowOneBeat)
{
    for (const SyncFollowing following : {SyncFollowing::Predictive, SyncFollowing::Literal}) {
        SCOPED_TRACE(following == SyncFollowing::Predictive ? "predictive" : "literal");
        const quint16 port = freePort();
        Copy server(port, following);
        Copy client(port, following);
        client.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(client.form.get()));

        server.form->ModePopup().Wait()->trigger();
        ASSERT_TRUE(server.form->ModePopup().Wait()->isChecked());
        server.form->clock().SetTempo(240);
        server.form->clock().PlayLabelClick();

        // Sync with Server: the input dialog asks for the host.
        client.form->ModePopup().SyncTo()->trigger();
        ASSERT_TRUE(client.input->isVisible());
        EXPECT_EQ(client.input->windowTitle(), "Connect to remote Sync server");
        EXPECT_EQ(client.input->InputLabel()->text(), "Host name:");
        client.input->InputEdit()->setText(QStringLiteral("127.0.0.1"));
        client.input->OKButton()->click();

        ClickArea* vst = client.form->vstIndicator();
        ASSERT_TRUE(
            waitFor([&] { return client.form->clock().playMode() == PlayMode::SyncClient; }));
        EXPECT_TRUE(vst->isVisible());
        EXPECT_EQ(vst->toolTip(), VstFollowingHint);
        EXPECT_FALSE(client.panelsShown());
        EXPECT_TRUE(waitFor([&] { return client.form->clock().Tempo() == 240; }));

        // Two bars at 240: the second copy hears the first's beats and shows its
        // counter.
        const std::size_t heardBefore = client.beats().size();
        const std::size_t playedBefore = server.beats().size();
        ASSERT_TRUE(waitFor([&] { return server.beats().size() >= playedBefore + 8; }));
        QTest::qWait(200);
        const std::size_t played = server.beats().size() - playedBefore;
        const std::size_t heard = client.beats().size() - heardBefore;
        EXPECT_GE(heard + 2, played); // a beat of a stalled machine may go unheard
        EXPECT_LE(heard, played + 1);
        EXPECT_NE(client.form->clock().barText(), "-1");

        // The indicator ends following. This copy then listens on the port the
        // first one holds: the error box says so, and Wait stays unchecked.
        const QString error = answerNextErrorBox([&] { QTest::mouseClick(vst, Qt::LeftButton); });
        EXPECT_EQ(error, "Could not bind socket. Address and port are already in use.");
        EXPECT_FALSE(client.form->ModePopup().Wait()->isChecked());
        EXPECT_FALSE(vst->isVisible());
        EXPECT_EQ(vst->toolTip(), VstDisconnectedHint);
        EXPECT_TRUE(client.panelsShown());
        EXPECT_EQ(client.form->clock().playMode(), PlayMode::Free);
        EXPECT_EQ(client.form->clock().barText(), "-1");
        EXPECT_EQ(client.form->clock().beatText(), "1");
        EXPECT_EQ(client.form->LyricsLabel()->text(), QString());
        // No beat of the ended connection sounds afterwards.
        const std::size_t heardAtEnd = client.beats().size();
        QTest::qWait(600);
        EXPECT_EQ(client.beats().size(), heardAtEnd);
        server.form->clock().StopLabelClick();
    }
}

// The first copy stopping its server ends following in the second, which gets
// its keys and controls back without listening itself.
TEST(SyncWindows, TheServerGoingEndsFollowing)
{
    const quint16 port = freePort();
    Copy server(port, SyncFollowing::Predictive);
    Copy client(port, SyncFollowing::Predictive);
    server.form->ModePopup().Wait()->trigger();
    client.sync->menu().connectTo(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitFor([&] { return client.form->clock().playMode() == PlayMode::SyncClient; }));

    server.form->ModePopup().Wait()->trigger(); // unchecked: the server stops
    EXPECT_FALSE(server.sync->Telnet().isListening());
    ASSERT_TRUE(waitFor([&] { return client.form->clock().playMode() == PlayMode::Free; }));
    EXPECT_FALSE(client.form->vstIndicator()->isVisible());
    EXPECT_TRUE(client.panelsShown());
    EXPECT_FALSE(client.sync->Telnet().isListening());
    EXPECT_FALSE(client.form->ModePopup().Wait()->isChecked());
}
