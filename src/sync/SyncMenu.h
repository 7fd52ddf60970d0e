#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class SyncClient;
class SyncServer;

// The sync items of the mode menu: "Wait for Connections" (`Wait`, a check item),
// "Sync with Server" (`SyncTo`) and the indicator `VST`. It decides which item is
// checked and when this copy listens or connects; the window only forwards the
// items' events and shows the check and the errors.
//
// Serving and following exclude each other: checking Wait while following leaves
// the server first, and confirming a host name while Wait is checked stops the
// server first. Leaving a server (VSTClick, or SyncToClick while connected) starts
// listening and checks Wait, so the menu never hides that this copy listens.
class SyncMenu : public QObject
{
    Q_OBJECT
public:
    // The host-name prompt ("Host name:", "Connect to remote Sync server"), given
    // the name entered last time; nothing when the user cancels.
    using HostPrompt = std::function<std::optional<QString>(const QString& previousHost)>;

    // Without a prompt, SyncToClick asks through hostNameWanted and the answer
    // comes back through connectTo (a dialog that does not block).
    SyncMenu(SyncServer& telnet, SyncClient& client, HostPrompt prompt = {},
             QObject* parent = nullptr);

    // The Wait item has toggled its check and now shows `checked`.
    void WaitClick(bool checked);
    void SyncToClick();
    void VSTClick();
    // The host name confirmed: this copy's server stops, then it connects.
    void connectTo(const QString& host);

    bool waitChecked() const { return m_waitChecked; }

Q_SIGNALS:
    // Wait's check as it must be shown; the window sets it without triggering.
    void waitCheckedChanged(bool checked);
    void errorReported(const QString& text);
    // Ask for the host name, offering the one entered last time.
    void hostNameWanted(const QString& previousHost);

private:
    void startListening();
    void setWaitChecked(bool checked);

    SyncServer& m_telnet;
    SyncClient& m_client;
    HostPrompt m_prompt;
    bool m_waitChecked = false;
    QString m_lastHost;
};

} // namespace velmora
