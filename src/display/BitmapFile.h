#pragma once

#include <QImage>
#include <QString>

namespace velmora {

// Reads a bitmap file into an RGB32 picture; a null picture when the file is
// missing or is no picture. Uncompressed 24- and 32-bit bitmaps (every skin
// that ships) are read directly, several times faster than the general image
// reader, since a whole skin is read while Velmora starts; every other kind
// of file goes to the general reader.
QImage readBitmap(const QString& path);

} // namespace velmora
