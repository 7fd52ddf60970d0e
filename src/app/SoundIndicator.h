#pragma once

#include "SoundStatus.h"

#include <QObject>
#include <QTimer>

class QWidget;

namespace velmora {

class ClickArea;

// The sound switch in the corner as it tells whether the beats are heard: on,
// off, or on without an output to hear it through (a picture of its own and a
// hint that names the cause). When a play finds no output, a small notice
// under the switch says so once and points to Settings; it goes by itself
// after a while, on a click (which asks for Settings), or when the sound
// comes back.
class SoundIndicator : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoticeMs = 15000;

    // `sound` carries its hint already.
    SoundIndicator(const QString& appDir, ClickArea& sound, SoundStatus& status, QWidget* window);

    // The switch itself: on or off.
    void showSound(bool on);
    ClickArea* notice() const { return m_notice; }

Q_SIGNALS:
    void settingsRequested();

private:
    void refresh();
    void showNotice(OutputFault fault);

    QString m_appDir;
    ClickArea& m_sound;
    QString m_hint; // the switch's own hint, which a silent output's cause precedes
    SoundStatus& m_status;
    ClickArea* m_notice = nullptr;
    QTimer m_noticeTimer;
    bool m_on = true;
};

} // namespace velmora
