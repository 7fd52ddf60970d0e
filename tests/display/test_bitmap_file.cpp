// Bitmap files read for the skins: the direct path for plain 24- and 32-bit
// files must give exactly what the general image reader gives, and anything
// else must still be read (or refused) as the general reader does.

#include "BitmapFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

using velmora::readBitmap;

namespace {

QImage generalReader(const QString& path)
{
    QImage img = QImageReader(path).read();
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

void put32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A BI_RGB bitmap written byte by byte: `bits` 24 or 32, rows bottom-up
// unless `topDown`, each row padded to four bytes. Pixel (x, y) is
// colourAt(x, y).
QRgb colourAt(int x, int y)
{
    return qRgb(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256);
}

QByteArray craft(int width, int height, int bits, bool topDown)
{
    const int stride = (width * bits / 8 + 3) & ~3;
    QByteArray b(54 + stride * height, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(width));
    put32(b, 22, std::uint32_t(topDown ? -height : height));
    b[26] = 1;
    b[28] = char(bits);
    for (int y = 0; y < height; ++y) {
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const int at = 54 + row * stride + x * bits / 8;
            const QRgb c = colourAt(x, y);
            b[at] = char(qBlue(c));
            b[at + 1] = char(qGreen(c));
            b[at + 2] = char(qRed(c));
            if (bits == 32) b[at + 3] = char(0x80); // unused in BI_RGB
        }
    }
    return b;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

} // namespace

TEST(BitmapFile, ShippedSkinsReadExactlyAsTheGeneralReaderReadsThem)
{
    int files = 0;
    QDirIterator it(QStringLiteral(VELMORA_RUNTIME_DIR "/skins"), {QStringLiteral("*.bmp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QImage expected = generalReader(path);
        ASSERT_FALSE(expected.isNull()) << path.toStdString();
        EXPECT_EQ(readBitmap(path), expected) << path.toStdString();
        ++files;
    }
    EXPECT_EQ(files, 4 * 13 + 1); // four skins, and the metronome's backward end
}

TEST(BitmapFile, RowOrderPaddingAndDepth)
{
    QTemporaryDir dir;
    struct Case
    {
        int width, height, bits;
        bool topDown;
    };
    // Widths 3 and 5 need row padding at 24 bits.
    const Case cases[] = {
        {3, 2, 24, false}, {5, 4, 24, true}, {7, 3, 32, false}, {600, 600, 24, false}};
    for (const Case& c : cases) {
        const QString path =
            writeFile(dir, QStringLiteral("c.bmp"), craft(c.width, c.height, c.bits, c.topDown));
        const QImage img = readBitmap(path);
        ASSERT_EQ(img.size(), QSize(c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
        bool same = true;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                same = same && img.pixel(x, y) == colourAt(x, y);
        EXPECT_TRUE(same) << c.width << "x" << c.height << " " << c.bits << " bits";
        EXPECT_EQ(img, generalReader(path)) << c.width << "x" << c.height;
    }
}

TEST(BitmapFile, OtherFilesGoToTheGeneralReaderAndBrokenOnesAreRefused)
{
    QTemporaryDir dir;
    // An 8-bit palette bitmap and a PNG under a .bmp name: read as the general
    // reader reads them.
    QImage palette(9, 5, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            palette.setPixel(x, y, (x + y) % 2);
    ASSERT_TRUE(palette.save(dir.filePath(QStringLiteral("palette.bmp")), "BMP"));
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("png.bmp")), "PNG"));
    for (const char* name : {"palette.bmp", "png.bmp"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const QImage img = readBitmap(path);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img, generalReader(path)) << name;
    }
    // Cut short (where the general reader would hand back rows of whatever
    // memory held), not a picture at all, missing: nothing.
    const QByteArray whole = craft(600, 600, 24, false);
    const QString cut = writeFile(dir, QStringLiteral("cut.bmp"), whole.left(whole.size() / 2));
    const QString text = writeFile(dir, QStringLiteral("text.bmp"), "this is not a bitmap");
    for (const QString& path : {cut, text, dir.filePath(QStringLiteral("missing.bmp"))})
        EXPECT_TRUE(readBitmap(path).isNull()) << path.toStdString();
}
