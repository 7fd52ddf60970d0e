#pragma once

#include "BeatState.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace velmora {

// The settings in force while Velmora runs. The settings dialog edits them (and
// loads and stores them); the beat clock, the lyric line, the auto-hide and the
// tips window read them here and follow their change signals, so none of them
// depends on the dialog.
//
// It starts with the defaults of SettingsValues, the one place they are defined.
class LiveSettings : public QObject
{
    Q_OBJECT
public:
    explicit LiveSettings(QObject* parent = nullptr);

    // Volumes 0..100 (a slider's volume is 100 − its position).
    int beatVolume() const { return m_beatVolume; }
    int barVolume() const { return m_barVolume; }
    void setVolumes(int beatVolume, int barVolume);
    // The instrument value free play starts with (128..174).
    int instrumentCode() const { return m_instrumentCode; }
    void setInstrumentCode(int code);
    // The three together, as the beat clock takes them.
    BeatSound beatSound() const { return {m_barVolume, m_beatVolume, m_instrumentCode}; }

    QFont lyricsFont() const { return m_lyricsFont; }
    QColor lyricsColor() const { return m_lyricsColor; }
    void setLyricsFont(const QFont& font, const QColor& color);

    bool autoReduce() const { return m_autoReduce; }
    void setAutoReduce(bool on);
    bool autoHide() const { return m_autoHide; }
    void setAutoHide(bool on);
    bool showTips() const { return m_showTips; }
    void setShowTips(bool on);
    bool doubleFont() const { return m_doubleFont; }
    void setDoubleFont(bool on);
    // Ableton Link as the user wants it (the menu item and the dialog's box);
    // whether Link is on at the moment is the Link connection's business.
    bool linkEnabled() const { return m_linkEnabled; }
    void setLinkEnabled(bool on);
    // The beat timer's polling mode (not stored).
    bool ultraPrecise() const { return m_ultraPrecise; }
    void setUltraPrecise(bool on);

Q_SIGNALS:
    void beatSoundChanged(); // volumes or instrument
    void lyricsFontChanged(const QFont& font, const QColor& color);
    void autoReduceChanged(bool on);
    void autoHideChanged(bool on);
    void showTipsChanged(bool on);
    void doubleFontChanged(bool on);
    void linkEnabledChanged(bool on);
    void ultraPreciseChanged(bool on);

private:
    int m_beatVolume;
    int m_barVolume;
    int m_instrumentCode;
    QFont m_lyricsFont;
    QColor m_lyricsColor;
    bool m_autoReduce;
    bool m_autoHide;
    bool m_showTips;
    bool m_doubleFont;
    bool m_linkEnabled;
    bool m_ultraPrecise = false;
};

} // namespace velmora
