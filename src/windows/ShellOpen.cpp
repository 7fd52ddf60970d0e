/*
 * Gives the default opener, which uses QDesktopServices::openUrl, and ShellOpenFile. ShellOpenFile
 * treats any text that is not a valid URL with a scheme of two or more letters as a local path,
 * and returns the failure text when opening fails.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace velmora {

UrlOpener desktopOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace velmora

std::optional<QString> ShellOpenFile(const velmora::UrlOpener& open, const QString& document,
                                     bool explore)
{
    const auto failure = QString::fromLatin1(velmora::ShellOpenFailure);
    if (document.isEmpty() || !open) return failure;
    QUrl url(document);
    // A scheme of one letter would be a drive, not an address.
    if (!url.isValid() || url.scheme().size() < 2) {
        const QFileInfo file(document);
        const QString target =
            explore && !file.isDir() ? file.absolutePath() : file.absoluteFilePath();
        url = QUrl::fromLocalFile(target);
    }
    if (!open(url)) return failure;
    return std::nullopt;
}
