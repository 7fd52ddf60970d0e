#include "Artwork.h"
#include "BitmapToRegion.h"

#include <QBitmap>
#include <QImage>
#include <QRandomGenerator>
#include <QRegion>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

constexpr QRgb Fuchsia = 0xFFFF00FF;

QRegion cutFuchsia(const QImage& picture)
{
    return BitmapToRegion(picture, CutAwayColour, CutAwayTolerance, CutAwayTolerance,
                          CutAwayTolerance);
}

// QRegion's == compares how a region is stored, not what it covers.
bool sameArea(const QRegion& a, const QRegion& b)
{
    return a.xored(b).isEmpty();
}

QString runtimePath(std::string_view rel)
{
    return QStringLiteral(VELMORA_RUNTIME_DIR "/") +
           QString::fromLatin1(rel.data(), qsizetype(rel.size()));
}

} // namespace

TEST(BitmapToRegion, CutsPixelsInsideTheInclusiveRangesOnly)
{
    struct Case
    {
        QRgb key;
        int tolerance;
        QRgb pixel;
        bool cut;
    } cases[] = {
        {0xFF00FF, 1, qRgb(255, 0, 255), true},
        {0xFF00FF, 1, qRgb(255, 1, 255), true},
        {0xFF00FF, 1, qRgb(254, 0, 255), false},
        {0xFF00FF, 1, qRgb(255, 2, 255), false},
        {0xFF00FF, 0, qRgb(255, 1, 255), false},
        {0xFF00FF, 1, qRgb(255, 0, 254), false},
        // The ranges end at 255, however large the tolerance.
        {0xFA00FA, 10, qRgb(255, 10, 255), true},
        {0xFA00FA, 10, qRgb(249, 0, 250), false},
        {0x102030, 5, qRgb(21, 37, 53), true},
        {0x102030, 5, qRgb(21, 37, 54), false},
    };
    for (const Case& c : cases) {
        // The pixel under test between two kept ones.
        QImage picture(3, 1, QImage::Format_RGB32);
        picture.fill(Qt::black);
        picture.setPixel(1, 0, c.pixel);
        const QRegion region =
            BitmapToRegion(picture, c.key, c.tolerance, c.tolerance, c.tolerance);
        EXPECT_EQ(!region.contains(QPoint(1, 0)), c.cut)
            << std::hex << "key " << c.key << " pixel " << (c.pixel & 0xFFFFFF) << std::dec
            << " tolerance " << c.tolerance;
        EXPECT_TRUE(region.contains(QPoint(0, 0)) && region.contains(QPoint(2, 0)));
    }
}

TEST(BitmapToRegion, KeepsWhatIsNotCutAway)
{
    QImage border(40, 30, QImage::Format_RGB32);
    border.fill(Fuchsia);
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x)
            border.setPixel(x, y, qRgb(20, 200, 20));
    EXPECT_TRUE(sameArea(cutFuchsia(border), QRegion(1, 1, 38, 28))) << "a border one pixel wide";

    QImage plain(40, 30, QImage::Format_RGB32);
    plain.fill(qRgb(254, 0, 255));
    EXPECT_TRUE(sameArea(cutFuchsia(plain), QRegion(0, 0, 40, 30))) << "no fuchsia at all";

    QImage none(40, 30, QImage::Format_RGB32);
    none.fill(Fuchsia);
    EXPECT_TRUE(cutFuchsia(none).isEmpty()) << "nothing but fuchsia";

    // An alpha channel is not looked at: a transparent pixel counts by its colour.
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(255, 0, 255, 0));
    alpha.setPixel(1, 0, qRgba(0, 0, 0, 0));
    EXPECT_TRUE(sameArea(cutFuchsia(alpha), QRegion(1, 0, 1, 1)));
}

TEST(BitmapToRegion, ManyRunsGiveTheRegionOfAllTheirPixels)
{
    // About 15 000 runs, far more than one batch of 2000, in rows of uneven
    // lengths so that batches end in the middle of rows.
    QImage picture(301, 97, QImage::Format_RGB32);
    QRandomGenerator random(13);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.bounded(2) ? Fuchsia : qRgb(0, 80, 0));
    const QRegion region = cutFuchsia(picture);

    // Every pixel that is not fuchsia, by way of a bitmap mask.
    const QRegion expected(
        QBitmap::fromImage(picture.createMaskFromColor(Fuchsia, Qt::MaskInColor)));
    EXPECT_TRUE(sameArea(region, expected));
    EXPECT_FALSE(sameArea(region, QRegion(picture.rect())));
    EXPECT_GT(region.rectCount(), 2 * 2000);
}

// The generated pictures of the shaped windows: their sizes, an outline that
// is really cut, and no fringe of almost-fuchsia pixels along the cut, which
// the key would keep and show as a pink rim.
TEST(ShapedPictures, HaveTheirSizesAndCleanOutlines)
{
    struct Picture
    {
        std::string_view file;
        QSize size;
    } pictures[] = {{artwork::SplashImageFile, artwork::SplashSize},
                    {artwork::AboutImageFile, artwork::AboutSize},
                    {artwork::TipsImageFile, artwork::TipsSize}};
    for (const Picture& p : pictures) {
        const QImage picture(runtimePath(p.file));
        ASSERT_FALSE(picture.isNull()) << p.file;
        EXPECT_EQ(picture.size(), p.size) << p.file;
        EXPECT_FALSE(picture.hasAlphaChannel()) << p.file;

        const QRegion shape = cutFuchsia(picture);
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << p.file << ": the corner is cut away";
        EXPECT_TRUE(shape.contains(QRect(QPoint(), p.size).center())) << p.file;
        int fringe = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb px = picture.pixel(x, y);
                const int distance = (255 - qRed(px)) + qGreen(px) + (255 - qBlue(px));
                if (shape.contains(QPoint(x, y)) && distance < 240) ++fringe;
            }
        }
        EXPECT_EQ(fringe, 0) << p.file << ": kept pixels close to fuchsia";
    }
}
