#include "BitmapFile.h"

#include <QFile>

#include <cstdint>
#include <cstring>
#include <optional>

namespace velmora {

namespace {

std::uint32_t le32(const char* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4); // the file is little-endian, as is every target
    return v;
}

std::uint16_t le16(const char* p)
{
    std::uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// The direct path: BI_RGB, 24 or 32 bits, one plane. Nothing for a file it
// does not cover, which the general reader then reads (or refuses); a null
// picture for one that it covers but that is cut short, where the general
// reader would fill the missing rows with whatever memory held.
std::optional<QImage> readPlain(const char* d, qint64 size)
{
    constexpr int FileHeader = 14;
    constexpr int InfoHeader = 40;
    if (size < FileHeader + InfoHeader || d[0] != 'B' || d[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le32(d + 10);
    const std::uint32_t headerSize = le32(d + 14);
    const auto width = static_cast<std::int32_t>(le32(d + 18));
    const auto height = static_cast<std::int32_t>(le32(d + 22));
    const std::uint16_t planes = le16(d + 26);
    const std::uint16_t bits = le16(d + 28);
    const std::uint32_t compression = le32(d + 30);
    if (headerSize < InfoHeader || planes != 1 || (bits != 24 && bits != 32) || compression != 0)
        return std::nullopt;
    if (width <= 0 || width > 16384 || height == 0 || height < -16384 || height > 16384)
        return std::nullopt;
    const int rows = height < 0 ? -height : height;
    const qsizetype stride = (qsizetype(width) * (bits / 8) + 3) & ~qsizetype(3);
    if (offset < FileHeader + headerSize || qint64(offset) + stride * rows > size) return QImage();

    QImage img(width, rows, QImage::Format_RGB32);
    if (img.isNull()) return std::nullopt;
    const int step = bits / 8;
    for (int y = 0; y < rows; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const int stored = height > 0 ? rows - 1 - y : y;
        const auto* src = reinterpret_cast<const std::uint8_t*>(d + offset + stride * stored);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x, src += step)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return img;
}

} // namespace

QImage readBitmap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Mapped rather than read: the pixels are converted straight out of the
    // file's pages.
    if (const uchar* mapped = file.map(0, file.size())) {
        std::optional<QImage> plain = readPlain(reinterpret_cast<const char*>(mapped), file.size());
        file.unmap(const_cast<uchar*>(mapped));
        if (plain) return *plain;
    }
    QImage img = QImage::fromData(file.readAll());
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

} // namespace velmora
