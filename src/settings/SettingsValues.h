#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// Bits of the stored lyrics font style.
enum class FontStyleBit : int
{
    Bold = 1,
    Italic = 2,
    Underline = 4,
    StrikeOut = 8
};

constexpr int MaxVolume = 100;

// A volume slider's volume: position 0 is at the top and is the loudest.
constexpr int volumeOfPosition(int position)
{
    return MaxVolume - position;
}

// The user settings as plain values, in the order they are read.
// Every member starts at the value that applies when the store lacks it: this
// is the one place where Velmora's defaults are defined.
struct SettingsValues
{
    static constexpr int DefaultFontSize = 36;
    // Sizes in points the lyric line can take: the font dialog offers no more
    // than 512, and the line is laid out at twice the size.
    static constexpr int MinFontSize = 1;
    static constexpr int MaxFontSize = 512;
    // 0x00BBGGRR: blue and green full, red 0 (aqua).
    static constexpr std::uint32_t DefaultFontColor = 0xFFFF00;
    // Slider positions, as stored; the volumes are 30 for beats and 70 for bar beats.
    static constexpr int DefaultBeatVolume = 70;
    static constexpr int DefaultBarVolume = 30;

    QString fontName = QStringLiteral("Trebuchet MS");
    int fontSize = DefaultFontSize;
    std::uint32_t fontColor = DefaultFontColor;
    // Missing means: keep the style the lyrics font starts with (bold).
    std::optional<int> fontStyle;
    bool autoReduce = true;
    bool showTips = true;
    // Missing means: search for the first device that can be opened.
    std::optional<int> device;
    // Missing means: show "Side Stick" and leave the generator as it is.
    std::optional<int> instrument;
    // On by default: the main window hides its controls only when this is set.
    bool autoHide = true;
    int beatVolume = DefaultBeatVolume;
    int barVolume = DefaultBarVolume;
    QString skin = QStringLiteral("metronome");
    bool doubleFont = true;
    // Off until the user turns it on: Ableton Link announces Velmora on every
    // network the machine is on.
    bool linkEnabled = false;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// The lyrics font before the store is read: the default face and size, bold.
QFont defaultLyricsFont();
// The instrument the beat sounds with until one is chosen (Side Stick).
int defaultInstrumentCode();

// Conversions between the stored forms and Qt's.
int fontStyleBits(const QFont& font);
void applyFontStyleBits(QFont& font, int bits);
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor& color);

} // namespace velmora
