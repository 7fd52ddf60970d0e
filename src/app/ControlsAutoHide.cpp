#include "ControlsAutoHide.h"

#include "BeatClock.h"

#include <QTimer>
#include <QWidget>

namespace velmora {

ControlsAutoHide::ControlsAutoHide(const BeatClock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_hideTimer(new QTimer(this))
{
    // Runs all the time: the controls go between 0 and 5 s after playing
    // starts, or 5 s after the last mouse movement.
    m_hideTimer->setObjectName(QStringLiteral("HideTimer"));
    m_hideTimer->setInterval(AutoHide::PeriodMs);
    connect(m_hideTimer, &QTimer::timeout, this, &ControlsAutoHide::HideTimerTimer);
    m_hideTimer->start();
}

bool ControlsAutoHide::controlsShown() const
{
    // Hidden by the auto-hide, not merely not yet on screen.
    return !m_controls.isEmpty() && !m_controls.front()->isHidden();
}

void ControlsAutoHide::HideTimerTimer()
{
    if (!m_allowed || !AutoHide::shouldHide(controlsShown(), m_clock.Playing(), m_clock.Paused())) return;
    for (QWidget* w : m_controls)
        w->hide();
    Q_EMIT shownChanged(false);
}

void ControlsAutoHide::ShowControls()
{
    if (controlsShown()) return;
    for (QWidget* w : m_controls)
        w->show();
    Q_EMIT shownChanged(true);
}

void ControlsAutoHide::ApplicationEvents1Message(const QPoint& globalPos)
{
    if (!m_rule.mouseMoved(globalPos, m_clock.playMode() == PlayMode::SyncClient)) return;
    m_hideTimer->start(); // a full five seconds from now
    ShowControls();
}

} // namespace velmora
