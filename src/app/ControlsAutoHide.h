#pragma once

#include "DisplayLayout.h"

#include <QList>
#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

namespace velmora {

class BeatClock;

// Hides the controls (the menu, playlist and tempo panels, the sound switch and
// the system panel) while the metronome plays and the mouse rests, and shows
// them again on a mouse movement or when the clock stops. The window moves the
// display and lays out the lyrics when shownChanged says so.
class ControlsAutoHide : public QObject
{
    Q_OBJECT
public:
    ControlsAutoHide(const BeatClock& clock, QObject* parent);

    // In hiding order; the first one (the menu panel) tells whether they are shown.
    void setControls(const QList<QWidget*>& controls) { m_controls = controls; }
    // Whether the hiding obeys the "Auto hide menus and controls" setting.
    void setAllowed(bool allowed) { m_allowed = allowed; }
    bool controlsShown() const;

    void HideTimerTimer();
    void ShowControls();
    // A mouse movement anywhere in the application, in screen coordinates.
    void ApplicationEvents1Message(const QPoint& globalPos);

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    const BeatClock& m_clock;
    QTimer* m_hideTimer;
    QList<QWidget*> m_controls;
    AutoHide m_rule;
    bool m_allowed = true;
};

} // namespace velmora
