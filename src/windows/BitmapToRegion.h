#pragma once

#include <QImage>
#include <QRegion>

namespace velmora {

// The colour that shaped pictures use for what is cut away: fuchsia.
inline constexpr QRgb CutAwayColour = 0xFF00FF;
// The tolerance the shaped windows allow on each channel.
inline constexpr int CutAwayTolerance = 1;

} // namespace velmora

// The region of every pixel of a picture that is not of one colour, for
// QWidget::setMask: a pixel is cut away when each of its red, green and blue
// lies in colour … colour + tolerance (at most 255). Nothing of a window is
// used, so any picture can be measured.
//
// The region is the union of the runs of kept pixels, one pixel row high,
// gathered 2000 at a time into the result, so that a picture with many holes
// never holds more than one batch of rectangles besides the region.
QRegion BitmapToRegion(const QImage& bitmap, QRgb colour, int toleranceRed, int toleranceGreen,
                       int toleranceBlue);
