/*
 * Holds the settings in force while the program runs. Each setter stores the new value and emits
 * that value's change signal. The constructor takes every stored value from a default-constructed
 * SettingsValues: the volumes go through volumeOfPosition and the colour through colorFromBgr. The
 * instrument and font come from their own default functions, and ultraPrecise starts false from
 * its member initialiser. Every setter except setLyricsFont returns early on an unchanged value,
 * so their signals only report real changes.
 */
#include "LiveSettings.h"

#include "SettingsValues.h"

namespace velmora {

LiveSettings::LiveSettings(QObject* parent) : QObject(parent)
{
    const SettingsValues defaults;
    m_beatVolume = volumeOfPosition(defaults.beatVolume);
    m_barVolume = volumeOfPosition(defaults.barVolume);
    m_instrumentCode = defaultInstrumentCode();
    m_lyricsFont = defaultLyricsFont();
    m_lyricsColor = colorFromBgr(defaults.fontColor);
    m_autoReduce = defaults.autoReduce;
    m_autoHide = defaults.autoHide;
    m_showTips = defaults.showTips;
    m_doubleFont = defaults.doubleFont;
    m_linkEnabled = defaults.linkEnabled;
}

void LiveSettings::setVolumes(int beatVolume, int barVolume)
{
    // Both volumes share one signal: it fires once when either differs and not at all when both
    // match.
    if (beatVolume == m_beatVolume && barVolume == m_barVolume) return;
    m_beatVolume = beatVolume;
    m_barVolume = barVolume;
    Q_EMIT beatSoundChanged();
}

void LiveSettings::setInstrumentCode(int code)
{
    if (code == m_instrumentCode) return;
    m_instrumentCode = code;
    // Shares beatSoundChanged with the volumes, so a listener re-reads beatSound() as a whole
    // instead of learning which part moved.
    Q_EMIT beatSoundChanged();
}

void LiveSettings::setLyricsFont(const QFont& font, const QColor& color)
{
    // Told every time, also when nothing changed: confirming the font chooser
    // puts the lyric line back in its place.
    m_lyricsFont = font;
    m_lyricsColor = color;
    // Because this setter never returns early, checkboxes or other listeners that echo back into
    // it would get a signal on every call.
    Q_EMIT lyricsFontChanged(font, color);
}

void LiveSettings::setAutoReduce(bool on)
{
    if (on == m_autoReduce) return;
    m_autoReduce = on;
    Q_EMIT autoReduceChanged(on);
}

void LiveSettings::setAutoHide(bool on)
{
    if (on == m_autoHide) return;
    m_autoHide = on;
    Q_EMIT autoHideChanged(on);
}

void LiveSettings::setShowTips(bool on)
{
    if (on == m_showTips) return;
    m_showTips = on;
    Q_EMIT showTipsChanged(on);
}

void LiveSettings::setDoubleFont(bool on)
{
    if (on == m_doubleFont) return;
    m_doubleFont = on;
    Q_EMIT doubleFontChanged(on);
}

void LiveSettings::setLinkEnabled(bool on)
{
    if (on == m_linkEnabled) return;
    m_linkEnabled = on;
    Q_EMIT linkEnabledChanged(on);
}

void LiveSettings::setUltraPrecise(bool on)
{
    if (on == m_ultraPrecise) return;
    m_ultraPrecise = on;
    Q_EMIT ultraPreciseChanged(on);
}

} // namespace velmora
