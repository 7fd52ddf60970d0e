/*
 * Keeps the corner sound switch's picture and hint in step with the sound status, and shows a
 * timed notice when a play finds no output. refresh picks the picture and the hint from the switch
 * state and the status. faultChanged calls refresh and hides the notice once the fault is None,
 * and silentPlay shows the notice for NoticeMs.
 */
#include "SoundIndicator.h"

#include "Artwork.h"
#include "ClickArea.h"
#include "Pictures.h"

namespace velmora {

namespace {

constexpr QPoint NoticePlace(16, 128); // under the switch and the sync indicator
constexpr int NoticeWidth = 300;

} // namespace

SoundIndicator::SoundIndicator(const QString& appDir, ClickArea& sound, SoundStatus& status,
                               QWidget* window)
    : QObject(window), m_appDir(appDir), m_sound(sound), m_hint(sound.toolTip()), m_status(status)
{
    // The notice is a child of the window at a fixed place, hidden until a silent play.
    m_notice = new ClickArea(QStringLiteral("SoundNotice"), tr("Open Settings"), window);
    // A plate of its own, unlike the transparent areas over button pictures.
    m_notice->setAttribute(Qt::WA_TranslucentBackground, false);
    m_notice->setAttribute(Qt::WA_NoSystemBackground, false);
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::RichText);
    m_notice->setFixedWidth(NoticeWidth);
    m_notice->setStyleSheet(
        QStringLiteral("QLabel#SoundNotice { color: #ffe6b0; background: rgba(24, 16, 0, 235);"
                       " border: 1px solid #f0b030; border-radius: 6px; padding: 6px 9px;"
                       " font: 9pt \"Tahoma\"; }"));
    m_notice->move(NoticePlace);
    m_notice->hide();
    // A click hides the notice before asking for Settings.
    connect(m_notice, &ClickArea::clicked, this, [this] {
        m_notice->hide();
        Q_EMIT settingsRequested();
    });

    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(NoticeMs);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    connect(&m_status, &SoundStatus::faultChanged, this, [this](OutputFault fault) {
        if (fault == OutputFault::None) m_notice->hide();
        refresh();
    });
    connect(&m_status, &SoundStatus::silentPlay, this, &SoundIndicator::showNotice);
}

void SoundIndicator::showSound(bool on)
{
    m_on = on;
    refresh();
}

void SoundIndicator::refresh()
{
    using namespace artwork;
    // Counts as silent only while the switch is on: with it off, the off picture and the plain
    // hint show, whatever the status says.
    const bool silent = m_on && m_status.silent();
    m_sound.setPixmap(loadPicture(m_appDir, !m_on    ? SoundOffFile
                                            : silent ? SoundSilentFile
                                                     : SoundOnFile));
    // The prefix is built on m_hint, kept from construction, so repeated refreshes never stack
    // causes.
    m_sound.setToolTip(silent ? tr("No audio output: %1").arg(faultCause(m_status.fault())) +
                                    QLatin1Char('\n') + m_hint
                              : m_hint);
}

void SoundIndicator::showNotice(OutputFault fault)
{
    m_notice->setText(tr("<b>No audio output</b>: the beats are silent.<br>%1<br>"
                         "Choose another device in Settings.")
                          .arg(faultSentence(fault).toHtmlEscaped()));
    // With the width fixed, adjustSize grows the height to fit the wrapped text.
    m_notice->adjustSize();
    m_notice->show();
    m_notice->raise();
    // Each new silent play restarts the full NoticeMs countdown.
    m_noticeTimer.start();
}

} // namespace velmora
