#include "LinkConnection.h"

#include "BeatClock.h"
#include "BeatView.h"
#include "ClockLink.h"
#include "LinkSession.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "ModeMenu.h"

#include <QAction>

namespace velmora {

LinkConnection::LinkConnection(TMainForm& window, LiveSettings& settings)
    : m_window(window), m_settings(settings), m_session(std::make_unique<LinkSession>()),
      m_clockLink(std::make_unique<ClockLink>(window.clock(), *m_session))
{
    QAction* item = window.ModePopup().linkItem();
    item->setEnabled(true);
    // The item flips its check before this runs; the setting decides, and the
    // check then shows what Link really does.
    connect(item, &QAction::triggered, this, [this](bool checked) {
        m_settings.setLinkEnabled(checked);
        showState();
    });
    connect(&m_settings, &LiveSettings::linkEnabledChanged, this, [this](bool on) {
        m_clockLink->setWanted(on);
        showState();
    });
    connect(m_session.get(), &LinkSession::enabledChanged, this, &LinkConnection::showState);
    connect(m_session.get(), &LinkSession::peersChanged, this, &LinkConnection::showState);
    // Following a server pauses Link; the item waits for the following to end.
    connect(&window.clock(), &BeatClock::syncClientModeChanged, item,
            [item](bool following) { item->setEnabled(!following); });
    m_clockLink->setWanted(m_settings.linkEnabled());
    showState();
}

LinkConnection::~LinkConnection()
{
    // The clock stops following the session before the session goes.
    m_clockLink.reset();
    m_window.clock().setSharedBeat(nullptr);
    m_session.reset();
}

void LinkConnection::showState()
{
    const bool on = m_session->isEnabled();
    m_window.ModePopup().linkItem()->setChecked(on);
    m_window.beatView().showLinkPeers(on ? std::optional<int>(m_session->peers()) : std::nullopt);
}

} // namespace velmora
