#pragma once

#include "ReplacementFile.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

// The files Velmora writes (songs and playlists) share one shape: a root element
// whose children carry attributes only, never text and never children of their
// own. These helpers write and read that shape and nothing more.

struct XmlElement
{
    QString name;
    // In written order; an attribute left out of the list is not written at all.
    QList<std::pair<QString, QString>> attributes;

    // Value of the first attribute of that name; nothing when it is missing,
    // which readers report as a conversion failure.
    std::optional<QString> attribute(QStringView attributeName) const;
};

// What the readers accept, and so what the writers may write. Each bound lies far
// above anything a song or a playlist holds; beyond it a file is refused with one
// message before it costs time or memory, and every file under the size limit is
// read or refused well within a second.

// Largest file the readers accept. A song of forty thousand instructions fits;
// anything bigger is not a song and would only cost memory to parse.
inline constexpr qint64 MaxXmlFileBytes = 8 * 1024 * 1024;

// Deeper nesting than this inside a song or playlist is hostile, not music.
inline constexpr int MaxXmlDepth = 64;

// Elements in one document, the root and anything nested included: a song of a
// thousand bars with a lyric on every beat needs a few thousand.
inline constexpr int MaxXmlElements = 65536;

// Attributes on one element: an instruction has four. The XML parser compares
// every attribute's name with all before it, so this bound is also what keeps a
// single element from taking minutes.
inline constexpr int MaxXmlAttributes = 32;

// Characters in one attribute value, one text, comment or processing
// instruction: longer than any path, and than anything a text field of the
// editor takes (32767 characters).
inline constexpr int MaxXmlTextLength = 32768;

// The declaration that opens every file written, ended by a line feed.
QString xmlDeclarationLine();

// The first step of every XML file Velmora writes. It opens a temporary file beside
// `file`'s path and writes the byte-order mark and the declaration; the old file is
// replaced only when the caller commits the complete document, so a failed save
// never costs the previous file. Returns an error text, or nothing on success.
std::optional<QString> InitXML(ReplacementFile& file);

// The text of a whole document: declaration, root, and every child and the root's
// end tag after a carriage return, line feed and indentation; a line feed ends it.
// Start and end tags are always written (never <x/>), markup characters in values
// are escaped, half a surrogate pair becomes U+FFFD (as the readers read it), and
// the other characters that XML cannot carry at all are dropped.
QString formatXmlDocument(const QString& rootName, const QList<XmlElement>& children);

// formatXmlDocument encoded as UTF-16 little-endian with the byte-order mark FF FE.
QByteArray encodeXmlDocument(const QString& rootName, const QList<XmlElement>& children);

// InitXML, the document, and the rename over the old file. A document the readers
// would refuse (beyond one of the bounds above) is not written at all. Returns an
// error text for the error box, or nothing on success.
std::optional<QString> writeXmlFile(const QString& path, const QString& rootName,
                                    const QList<XmlElement>& children);

// Parses the whole file before anything is handed back: either every element child
// of the root, in document order, or one error text and no elements at all. The
// root's name is not checked; text, comments and deeper elements are skipped.
// Document type declarations are refused, so no entity is ever expanded. Half a
// surrogate pair in the file is read as U+FFFD, the character the writer puts
// back, so what the user sees is what a later save writes.
struct XmlReadResult
{
    QList<XmlElement> children;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};
XmlReadResult readXmlFile(const QString& path);

} // namespace velmora
