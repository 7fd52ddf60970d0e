#pragma once

#include "SyncFollower.h"
#include "SyncProtocol.h"
#include "SyncTarget.h"

#include <memory>

class TInputForm;
class TMainForm;

namespace velmora {

class SyncClient;
class SyncMenu;
class SyncServer;

// Network sync attached to the main window: the server (Telnet) answering from
// the published beat state, the client (Client) mirroring another copy through
// the clock and the display, and the mode menu's Wait, SyncTo and the VST
// indicator. The host name is asked with the input dialog.
//
// The client keeps the server's beat with the predictive follower; the
// environment variable VELMORA_SYNC_FOLLOWER=literal makes it sound each beat
// when a reply shows it instead, for comparison.
class SyncConnection : public SyncTarget
{
public:
    // port: where this copy listens and where it connects (another one in tests).
    SyncConnection(TMainForm& window, TInputForm& input, quint16 port = SyncPort,
                   SyncFollowing following = syncFollowingFromEnvironment());
    ~SyncConnection() override;

    SyncServer& Telnet() { return *m_telnet; }
    SyncClient& Client() { return *m_client; }
    SyncMenu& menu() { return *m_menu; }

    // SyncTarget: the clock and the display as the follower changes them.
    int Tempo() const override;
    void SetTempo(int tempo) override;
    int Up() const override;
    int Down() const override;
    void setTimeSignature(int beatsInBar, int beatUnit) override;
    QString barText() const override;
    QString beatText() const override;
    void setCounter(const QString& bar, const QString& beat) override;
    void PlayBeat() override;
    void setTickCount(int tick) override;
    void DrawRadar(int frame) override;
    int LastDrawnTick() const override;
    void setLastDrawnTick(int tick) override;
    QString lyric() const override;
    void setLyric(const QString& text) override;
    void AutoSizeLyrics() override;
    void AlignCounter() override;

private:
    void ClientConnect();
    void ClientDisconnect();

    TMainForm& m_window;
    std::unique_ptr<SyncServer> m_telnet;
    std::unique_ptr<SyncClient> m_client;
    std::unique_ptr<SyncMenu> m_menu;
};

} // namespace velmora
