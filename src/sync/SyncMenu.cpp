#include "SyncMenu.h"

#include "SyncClient.h"
#include "SyncServer.h"

namespace velmora {

SyncMenu::SyncMenu(SyncServer& telnet, SyncClient& client, HostPrompt prompt, QObject* parent)
    : QObject(parent), m_telnet(telnet), m_client(client), m_prompt(std::move(prompt))
{
}

void SyncMenu::setWaitChecked(bool checked)
{
    m_waitChecked = checked;
    Q_EMIT waitCheckedChanged(checked);
}

void SyncMenu::startListening()
{
    setWaitChecked(true);
    if (const std::optional<QString> error = m_telnet.listen()) {
        // Nothing listens, so the item must not say it does.
        setWaitChecked(false);
        Q_EMIT errorReported(*error);
    }
}

void SyncMenu::WaitClick(bool checked)
{
    if (checked) {
        if (m_client.isConnected()) {
            VSTClick(); // leaves the server and listens already
            return;
        }
        startListening();
        return;
    }
    setWaitChecked(false);
    m_telnet.close(); // its peers are disconnected with it
}

void SyncMenu::SyncToClick()
{
    if (m_client.isConnected()) {
        VSTClick();
        return;
    }
    if (!m_prompt) {
        Q_EMIT hostNameWanted(m_lastHost);
        return;
    }
    if (const std::optional<QString> host = m_prompt(m_lastHost)) connectTo(*host);
}

void SyncMenu::connectTo(const QString& host)
{
    m_lastHost = host;
    // This copy's own server stops, and its peers are told, before it connects.
    if (m_waitChecked) WaitClick(false);
    m_client.connectToServer(host);
}

void SyncMenu::VSTClick()
{
    m_client.disconnectFromServer();
    startListening();
}

} // namespace velmora
