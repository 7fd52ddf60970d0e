#pragma once

#include <QPixmap>
#include <QString>

#include <string_view>

namespace velmora {

// A generated picture beside the executable (see Artwork.h for the names); a
// null pixmap when it is missing, so a window still opens without its artwork.
inline QPixmap loadPicture(const QString& appDir, std::string_view file)
{
    return QPixmap(appDir + QLatin1Char('/') +
                   QString::fromLatin1(file.data(), qsizetype(file.size())));
}

} // namespace velmora
