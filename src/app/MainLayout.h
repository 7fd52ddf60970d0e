#pragma once

#include "Artwork.h"

#include <QRect>

// Where the main window's panels stand on the screen.
namespace velmora::mainLayout {

inline constexpr int MenuPanelWidth = artwork::MenuPanelSize.width();
// The tempo panel's place at its narrowest; it stretches to the screen's width,
// keeping this margin on the right for the window's own buttons.
inline constexpr QRect TempoPanelPlace(144, 8, 505, 81);
inline constexpr int TempoPanelRightMargin = 143;
// The preset chosen when the window first fills the screen: "Allegro (120 bpm)".
inline constexpr int AllegroPreset = 5;

} // namespace velmora::mainLayout
