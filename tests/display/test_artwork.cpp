// Checks of the pictures tools/velmora_artgen drew into the runtime folder:
// every file is there with its size and format, and each skin really animates
// inside the regions the display copies, leaving nothing behind outside them.

#include "Artwork.h"
#include "SkinDisplay.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace velmora;
using namespace velmora::artwork;

namespace {

// Builds an absolute path in the runtime folder by putting VELMORA_RUNTIME_DIR and a slash before
// rel; rel is read as Latin-1 with its explicit length, so the string_view need not end in a null.
QString runtimePath(std::string_view rel)
{
    return QStringLiteral(VELMORA_RUNTIME_DIR "/") +
           QString::fromLatin1(rel.data(), qsizetype(rel.size()));
}

// Gives skins/<skin>/<skin><suffix>.bmp, so skin "radar" with suffix "3" names
// skins/radar/radar3.bmp, and an empty suffix names the blank picture.
QString skinFile(const QString& skin, const QString& suffix)
{
    return QStringLiteral(VELMORA_RUNTIME_DIR "/skins/") + skin + '/' + skin + suffix + ".bmp";
}

// Latin-1 conversion that uses the view's length rather than looking for a terminating null.
QString str(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

TEST(Artwork, SkinFilesAre24BitBitmapsOf600Square)
{
    for (const std::string_view name : SkinNames) {
        const QString skin = str(name);
        // The empty suffix checks the blank picture first, then frames 0 to SkinFrames - 1; only
        // the metronome also needs a frame 12.
        QStringList suffixes{QString()};
        for (int i = 0; i < SkinFrames; ++i)
            suffixes << QString::number(i);
        if (skin == "metronome") suffixes << "12";
        for (const QString& suffix : suffixes) {
            const QString path = skinFile(skin, suffix);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            // The 54 bytes are the bitmap file header plus its info header; a shorter read means
            // the file is cut off.
            const QByteArray head = f.read(54);
            ASSERT_EQ(head.size(), 54) << path.toStdString();
            EXPECT_TRUE(head.startsWith("BM")) << path.toStdString();
            const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(head.data() + at); };
            const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(head.data() + at); };
            // Width sits at offset 18 and height at 22, both little-endian.
            EXPECT_EQ(i32(18), 600) << path.toStdString();
            // Height is compared by absolute value because a negative height stores the rows
            // top-down.
            EXPECT_EQ(std::abs(i32(22)), 600) << path.toStdString();
            // Offset 28 holds the bits per pixel.
            EXPECT_EQ(u16(28), 24) << path.toStdString();
            // Decoding the whole file catches one whose header is sound but whose pixel data is
            // not.
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
    }
}

TEST(Artwork, PanelPicturesHaveTheirSizes)
{
    struct Pic
    {
        std::string_view file;
        QSize size;
    };
    // Each file is paired with the size the display code expects it to have.
    std::vector<Pic> pics = {{MenuImageFile, MenuPanelSize},
                             {StopImageFile, StopImageRect.size()},
                             {PlaylistImageFile, PlaylistPanelSize},
                             {SysImageFile, SysPanelSize},
                             {SoundOnFile, SoundSize},
                             {SoundOffFile, SoundSize},
                             {SoundSilentFile, SoundSize},
                             {SyncImageFile, SyncSize},
                             {TempoPanelFile, TempoPanelSize},
                             {SettingsStripFile, SettingsStripSize},
                             {AppIconFile, QSize(256, 256)},
                             {AppIcon64File, QSize(64, 64)}};
    // Lists of files that share one size are appended one entry per file.
    for (auto f : PopupImageFiles)
        pics.push_back({f, PopupIconSize});
    pics.push_back({PlaylistRemoveImageFile, PopupIconSize});
    pics.push_back({ModeLinkImageFile, PopupIconSize});
    for (auto f : RowIconFiles)
        pics.push_back({f, RowIconSize});
    for (auto f : SkinPreviewFiles)
        pics.push_back({f, SkinPreviewSize});
    pics.push_back({BandTileFile, BandTileSize});
    for (auto f : EditorIconFiles)
        pics.push_back({f, EditorIconSize});
    for (const Pic& p : pics) {
        const QImage img(runtimePath(p.file));
        ASSERT_FALSE(img.isNull()) << p.file;
        EXPECT_EQ(img.size(), p.size) << p.file;
    }
}

// The editor's tool bar shows its band picture through the icons.
TEST(Artwork, EditorIconsAreDrawnOnTransparency)
{
    // Every editor icon must have an alpha channel.
    for (auto f : EditorIconFiles) {
        const QImage img(runtimePath(f));
        ASSERT_TRUE(img.hasAlphaChannel()) << f;
        // Its top corners, at x 0 and x 23 for a 24-pixel-wide icon, must be fully transparent.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << f;
        EXPECT_EQ(qAlpha(img.pixel(23, 0)), 0) << f;
        int solid = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                solid += qAlpha(img.pixel(x, y)) > 200;
        // More than 57 pixels with alpha above 200, a tenth of a 24 by 24 icon, must be nearly
        // opaque.
        EXPECT_GT(solid, 24 * 24 / 10) << f; // a glyph, not a speck
    }
}

TEST(Artwork, ButtonRectanglesLieInsideTheirPanelsAndApart)
{
    struct Panel
    {
        QSize size;
        std::vector<QRect> buttons;
    };
    // Button rectangles are given in their panel's own coordinates, with the origin at the top
    // left.
    const Panel panels[] = {
        {MenuPanelSize, {MenuButtonRects.begin(), MenuButtonRects.end()}},
        {PlaylistPanelSize,
         {PlaylistPlayRect, PlaylistPauseRect, PlaylistStopRect, PlaylistNextRect, PlaylistAddRect,
          PlaylistRemoveRect, PlaylistLoadRect, PlaylistSaveRect, PlayListRect}},
        {SysPanelSize, {SysMinRect, SysCloseRect}},
    };
    for (const Panel& p : panels)
        for (std::size_t i = 0; i < p.buttons.size(); ++i) {
            // contains() only passes when the whole button lies inside the panel; intersects()
            // lets neighbours touch but not share a pixel.
            EXPECT_TRUE(QRect(QPoint(0, 0), p.size).contains(p.buttons[i])) << i;
            for (std::size_t j = i + 1; j < p.buttons.size(); ++j)
                EXPECT_FALSE(p.buttons[i].intersects(p.buttons[j])) << i << " and " << j;
        }
}

// The regions the display copies for each frame.
QRect copyRegion(const QString& skin, unsigned f)
{
    // Radar copies one 300-pixel quadrant: frames 0, 10 and 11 the top left, 1 to 3 the top right,
    // 4 to 6 the bottom right, and every other frame the bottom left.
    if (skin == "radar") {
        if (f == 10 || f == 11 || f == 0) return {0, 0, 300, 300};
        if (f <= 3) return {300, 0, 300, 300};
        if (f <= 6) return {300, 300, 300, 300};
        return {0, 300, 300, 300};
    }
    // Infinity always copies the band from y 100 down: the full width for frames 0, 1 and 6, the
    // right half for 2 to 5, and the left half otherwise.
    if (skin == "infinity") {
        if (f <= 1 || f == 6) return {0, 100, 600, 500};
        return f <= 5 ? QRect(300, 100, 300, 500) : QRect(0, 100, 300, 500);
    }
    // Ball copies a lower band for frames 0 and 1 and a tall middle column for the rest.
    if (skin == "ball") return f <= 1 ? QRect(100, 300, 400, 300) : QRect(220, 0, 180, 600);
    // Any other skin, the metronome among them, copies the whole 600 by 600 picture.
    return {0, 0, 600, 600};
}

// Each instance receives one skin name as its parameter.
class SkinArtTest : public ::testing::TestWithParam<const char*>
{
};

// Played from the blank picture for two beats, the display must show the
// current frame inside its region and the blank picture everywhere else:
// anything a frame draws outside its region would be cut off, and anything an
// earlier frame left behind would linger as a ghost.
TEST_P(SkinArtTest, NothingLingersOutsideTheCopiedRegion)
{
    const QString skin = GetParam();
    SkinDisplay d(QStringLiteral(VELMORA_RUNTIME_DIR));
    ASSERT_TRUE(d.LoadSkin(skin, 73).loaded);
    // The pictures are converted to RGB32 so their pixels compare in a single format.
    const QImage blank = QImage(skinFile(skin, "")).convertToFormat(QImage::Format_RGB32);
    std::vector<QImage> frames;
    for (int i = 0; i < SkinFrames; ++i)
        frames.push_back(
            QImage(skinFile(skin, QString::number(i))).convertToFormat(QImage::Format_RGB32));

    // A second pass over the frames starts from what the first pass left on the display, so
    // leftovers of earlier frames would show as stray pixels.
    for (int beat = 0; beat < 2; ++beat)
        for (unsigned f = 0; f < SkinFrames; ++f) {
            // The image is copied first because d.image() returns a reference that drawing
            // changes.
            const QImage before = d.image().copy();
            d.DrawRadar(f, {false, false, "0", "0", 4});
            const QRect r = copyRegion(skin, f);
            const QImage& shown = d.image();
            int stray = 0, moved = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 600; ++x) {
                    // Inside the region the current frame is expected, and outside it the blank
                    // picture.
                    const QRgb want = r.contains(x, y) ? frames[f].pixel(x, y) : blank.pixel(x, y);
                    stray += shown.pixel(x, y) != want;
                    moved += shown.pixel(x, y) != before.pixel(x, y);
                }
            EXPECT_EQ(stray, 0) << skin.toStdString() << " frame " << f;
            // More than 200 changed pixels against the previous display show that the frame really
            // moves.
            EXPECT_GT(moved, 200) << skin.toStdString() << " frame " << f << " shows no motion";
        }
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinArtTest,
                         ::testing::Values("radar", "infinity", "ball", "metronome"));

TEST(Artwork, MetronomeEndsLieOnOppositeSides)
{
    // Forward beats run 0 -> 11 and backward beats 12 -> 1, so frame 0 must be
    // the left end of the swing and frame 12 the right end.
    const QImage blank(skinFile("metronome", ""));
    // Counts pixels that differ from the blank picture in each half, split at x 300; a positive
    // result means more change on the left.
    const auto leftHeavy = [&](const QString& n) {
        const QImage f(skinFile("metronome", n));
        int left = 0, right = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 600; ++x)
                if (f.pixel(x, y) != blank.pixel(x, y)) ++(x < 300 ? left : right);
        return left - right;
    };
    // A margin of 500 pixels keeps small symmetric differences from deciding the side.
    EXPECT_GT(leftHeavy("0"), 500);
    EXPECT_LT(leftHeavy("12"), -500);
}
