#pragma once

#include <QObject>

#include <memory>

class TMainForm;

namespace velmora {

class ClockLink;
class LinkSession;
class LiveSettings;

// Ableton Link attached to the main window: the session and its connection to
// the beat clock, the mode menu's "Ableton Link" item (F9), the LinkEnabled
// setting that the item and the settings dialog's box both change, and the
// number of peers on the tempo readout. The item's check shows whether Link
// is on: never while a server of Velmora's own sync is followed.
class LinkConnection : public QObject
{
    Q_OBJECT
public:
    LinkConnection(TMainForm& window, LiveSettings& settings);
    ~LinkConnection() override;

    LinkSession& session() { return *m_session; }

private:
    void showState();

    TMainForm& m_window;
    LiveSettings& m_settings;
    std::unique_ptr<LinkSession> m_session;
    std::unique_ptr<ClockLink> m_clockLink;
};

} // namespace velmora
