#pragma once

#include "Artwork.h"

#include <QPixmap>
#include <QString>

#include <string_view>

namespace velmora {

// A generated picture beside the executable (see Artwork.h for the names); a
// null pixmap when it is missing, so a window still opens without its artwork.
inline QPixmap loadPicture(const QString& appDir, std::string_view file)
{
    return QPixmap(runtimeFile(appDir, file));
}

} // namespace velmora
