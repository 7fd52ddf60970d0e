/*
 * Converts between playlist entries and the XML playlist file. elementsOf turns entries into Song
 * elements with two attributes; writePlaylistFile and encodePlaylistFile both use it, so the bytes
 * in memory match those on disk. readPlaylistFile walks the root's children back into entries and
 * stops at the first Song that lacks an attribute.
 */
#include "PlaylistFile.h"

#include "SongFile.h"
#include "XmlFile.h"

#include <QFileInfo>

namespace velmora {

namespace {

const QString RootName = QStringLiteral("Velmora_PlayList");
const QString SongName = QStringLiteral("Song");
const QString FileNameAttribute = QStringLiteral("File_Name");
const QString DisplayNameAttribute = QStringLiteral("Display_Name");

QList<XmlElement> elementsOf(const QList<PlaylistEntry>& entries)
{
    QList<XmlElement> children;
    children.reserve(entries.size());
    for (const PlaylistEntry& e : entries) {
        children.append(
            {SongName, {{FileNameAttribute, e.fileName}, {DisplayNameAttribute, e.displayName}}});
    }
    return children;
}

} // namespace

QString displayNameOf(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    // The first dot counts, so "my.song.xms" gives "my". A name starting with a dot, such as
    // ".xms", gives an empty name as well.
    const qsizetype dot = fileName.indexOf(u'.');
    // Without a dot there is nothing before it: the name stays empty until the user
    // renames the row.
    return dot < 0 ? QString() : fileName.left(dot);
}

PlaylistReadResult readPlaylistFile(const QString& path)
{
    PlaylistReadResult result;
    const XmlReadResult xml = readXmlFile(path);
    if (!xml.ok()) {
        // The status keeps its default, Unreadable, and no entries are returned.
        result.error = xml.error;
        return result;
    }
    for (const XmlElement& e : xml.children) {
        // Children other than Song elements are skipped.
        if (e.name != SongName) continue;
        // The display name is read first; either one missing is the same failed
        // conversion of nothing into text.
        const auto displayName = e.attribute(DisplayNameAttribute);
        const auto fileName = e.attribute(FileNameAttribute);
        if (!displayName || !fileName) {
            result.status = PlaylistReadStatus::StoppedAtFaultySong;
            // The entries read before the faulty song stay in the result.
            result.error = missingAttributeMessage(false);
            return result;
        }
        result.entries.append({*displayName, *fileName});
    }
    result.status = PlaylistReadStatus::Complete;
    return result;
}

std::optional<QString> writePlaylistFile(const QString& path, const QList<PlaylistEntry>& entries)
{
    return writeXmlFile(path, RootName, elementsOf(entries));
}

QByteArray encodePlaylistFile(const QList<PlaylistEntry>& entries)
{
    return encodeXmlDocument(RootName, elementsOf(entries));
}

} // namespace velmora
