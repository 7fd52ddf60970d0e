/*
 * Builds network sync for the main window and acts as the follower's SyncTarget. The constructor
 * creates the server, which answers with clock snapshots, and the client, which follows another
 * copy through this object. It then builds the menu over both, enables and connects the mode
 * menu's Wait and SyncTo, the VST indicator and the host-name question. The client's start and end
 * of following switch the clock into and out of its sync client mode.
 */
#include "SyncConnection.h"

#include "BeatClock.h"
#include "ClickArea.h"
#include "InputRules.h"
#include "InputUnit.h"
#include "MainUnit.h"
#include "ModeMenu.h"
#include "SyncClient.h"
#include "SyncMenu.h"
#include "SyncProtocol.h"
#include "SyncServer.h"

#include <QAction>

namespace velmora {

SyncConnection::SyncConnection(TMainForm& window, TInputForm& input, quint16 port,
                               SyncFollowing following)
    : m_window(window)
{
    BeatClock& clock = window.clock();
    // Replies are built on the server's own thread from the published state.
    m_telnet = std::make_unique<SyncServer>([&clock] { return clock.Snapshot(); }, port);
    // The client gets this object as its target before its follower is set from the chosen
    // following.
    m_client = std::make_unique<SyncClient>(*this, port);
    m_client->setFollower(makeSyncFollower(following, *this));
    m_menu = std::make_unique<SyncMenu>(*m_telnet, *m_client);

    ModeMenu& modes = window.ModePopup();
    modes.Wait()->setEnabled(true);
    modes.SyncTo()->setEnabled(true);
    QObject::connect(modes.Wait(), &QAction::triggered, m_menu.get(), &SyncMenu::WaitClick);
    // The menu's signal keeps Wait's check mark in step with the menu's own state.
    QObject::connect(m_menu.get(), &SyncMenu::waitCheckedChanged, modes.Wait(),
                     &QAction::setChecked);
    QObject::connect(modes.SyncTo(), &QAction::triggered, m_menu.get(), &SyncMenu::SyncToClick);
    QObject::connect(window.vstIndicator(), &ClickArea::clicked, m_menu.get(), &SyncMenu::VSTClick);
    // The host name is asked through the input dialog, whose confirmation reaches connectTo.
    QObject::connect(m_menu.get(), &SyncMenu::hostNameWanted, &input,
                     [&input] { input.ask(hostNameRequest()); });
    QObject::connect(&input, &TInputForm::hostNameConfirmed, m_menu.get(), &SyncMenu::connectTo);

    // The clock's due requests drive the client's requests while it follows.
    QObject::connect(&clock, &BeatClock::syncRequestDue, m_client.get(),
                     &SyncClient::sendSyncRequest);
    QObject::connect(m_client.get(), &SyncClient::followingStarted, &window,
                     [this] { ClientConnect(); });
    QObject::connect(m_client.get(), &SyncClient::followingEnded, &window,
                     [this] { ClientDisconnect(); });
    QObject::connect(m_client.get(), &SyncClient::errorReported, &window, &TMainForm::showError);
    QObject::connect(m_menu.get(), &SyncMenu::errorReported, &window, &TMainForm::showError);
    // FormClose: both endpoints close with the window.
    QObject::connect(&window, &TMainForm::closing, m_client.get(), [this] {
        m_telnet->close();
        m_client->disconnectFromServer();
    });
}

SyncConnection::~SyncConnection()
{
    // The menu, built over the other two, goes first, then the client, then the server: the
    // reverse of construction.
    m_menu.reset();
    m_client.reset();
    m_telnet.reset();
}

void SyncConnection::ClientConnect()
{
    m_window.vstIndicator()->setToolTip(VstFollowingHint);
    m_window.showFollowing(true);
    // The clock enters its sync client mode with the interval SyncPollIntervalMs.
    m_window.clock().startSyncClientMode(SyncPollIntervalMs);
}

void SyncConnection::ClientDisconnect()
{
    m_window.vstIndicator()->setToolTip(VstDisconnectedHint);
    m_window.showFollowing(false);
    m_window.clock().endSyncClientMode();
}

// Each SyncTarget call reads or changes the clock at the moment of the call.
int SyncConnection::Tempo() const
{
    return m_window.clock().Tempo();
}
void SyncConnection::SetTempo(int tempo)
{
    m_window.clock().SetTempo(tempo);
}
int SyncConnection::Up() const
{
    return m_window.clock().Up();
}
int SyncConnection::Down() const
{
    return m_window.clock().Down();
}
void SyncConnection::setTimeSignature(int beatsInBar, int beatUnit)
{
    m_window.clock().setTimeSignature(beatsInBar, beatUnit);
}
QString SyncConnection::barText() const
{
    return m_window.clock().barText();
}
QString SyncConnection::beatText() const
{
    return m_window.clock().beatText();
}
void SyncConnection::setCounter(const QString& bar, const QString& beat)
{
    m_window.clock().setCounter(bar, beat);
}
void SyncConnection::PlayBeat()
{
    m_window.clock().PlayBeat();
}
void SyncConnection::setTickCount(int tick)
{
    m_window.clock().setTickCount(tick);
}
// The radar, the last drawn tick, the lyric sizing and the counter alignment belong to the window;
// the other SyncTarget calls go to the clock.
void SyncConnection::DrawRadar(int frame)
{
    m_window.DrawRadar(frame);
}
int SyncConnection::LastDrawnTick() const
{
    return m_window.LastDrawnTick();
}
void SyncConnection::setLastDrawnTick(int tick)
{
    m_window.setLastDrawnTick(tick);
}
QString SyncConnection::lyric() const
{
    return m_window.clock().lyric();
}
void SyncConnection::setLyric(const QString& text)
{
    m_window.clock().setLyric(text);
}
void SyncConnection::AutoSizeLyrics()
{
    m_window.AutoSizeLyrics();
}
void SyncConnection::AlignCounter()
{
    m_window.AlignCounter();
}

} // namespace velmora
