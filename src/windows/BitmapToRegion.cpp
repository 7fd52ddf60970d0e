/*
 * Builds a window mask from a picture: each row is scanned for runs of pixels outside a colour
 * band, and each run becomes a one-pixel-high rectangle. The rectangles are merged into one region
 * in batches.
 */
#include "BitmapToRegion.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t RectanglesPerBatch = 2000;

struct ChannelRange
{
    int low;
    int high;
    bool contains(int value) const { return value >= low && value <= high; }
};

// The tolerance only widens the band upward from the colour and is capped at 255. For fuchsia with
// tolerance 1, red is 255..255, green is 0..1 and blue is 255..255.
ChannelRange rangeOf(int value, int tolerance)
{
    return {value, std::min(255, value + tolerance)};
}

} // namespace

QRegion BitmapToRegion(const QImage& bitmap, QRgb colour, int toleranceRed, int toleranceGreen,
                       int toleranceBlue)
{
    const ChannelRange red = rangeOf(qRed(colour), toleranceRed);
    const ChannelRange green = rangeOf(qGreen(colour), toleranceGreen);
    const ChannelRange blue = rangeOf(qBlue(colour), toleranceBlue);
    const auto cutAway = [&](QRgb pixel) {
        return red.contains(qRed(pixel)) && green.contains(qGreen(pixel)) &&
               blue.contains(qBlue(pixel));
    };

    // 32 bits per pixel; the fourth byte is not looked at.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> runs;
    runs.reserve(RectanglesPerBatch);
    QRegion result;
    const auto flush = [&] {
        if (runs.empty()) return;
        // Rows in order and runs left to right without overlap: the banded
        // order setRects asks for.
        QRegion batch;
        batch.setRects(runs.data(), int(runs.size()));
        // The first batch is taken as it is, with no union against an empty region.
        result = result.isEmpty() ? batch : result.united(batch);
        runs.clear();
    };

    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int start = x;
            // This walks over kept pixels. The outer `++x` then steps past the cut pixel that
            // ended the run, so a row of kept, kept, cut, kept gives the runs x 0..1 and x 3.
            while (x < width && !cutAway(row[x]))
                ++x;
            if (x > start) {
                runs.emplace_back(start, y, x - start, 1);
                if (runs.size() == RectanglesPerBatch) flush();
            }
        }
    }
    // Adds whatever is left of the last, partly filled batch.
    flush();
    return result;
}
