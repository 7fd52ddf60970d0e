#include "XmlFile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace velmora {

namespace {

constexpr QStringView Indentation = u"  ";
constexpr QStringView LineBreak = u"\r\n";

QStringEncoder utf16LittleEndian(bool withBom)
{
    return QStringEncoder(QStringEncoder::Utf16LE,
                          withBom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
}

// Attribute values are escaped so that a reader gets back exactly what was
// written: the five markup characters by their entities, and tab, line feed and
// carriage return by character references, because a reader turns them into
// blanks otherwise. Half a surrogate pair becomes U+FFFD, which is what the
// readers make of one found in a file. The other characters that XML 1.0 forbids
// even as references (control characters, U+FFFE/U+FFFF) are dropped: writing
// them would produce a file that no reader, ours included, can open.
void appendEscaped(QString& out, QStringView value)
{
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c.isHighSurrogate() && i + 1 < n && value[i + 1].isLowSurrogate()) {
            out += c;
            out += value[i + 1];
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        case u'"':
            out += u"&quot;";
            continue;
        case u'\'':
            out += u"&apos;";
            continue;
        case u'\t':
            out += u"&#9;";
            continue;
        case u'\n':
            out += u"&#10;";
            continue;
        case u'\r':
            out += u"&#13;";
            continue;
        default:
            break;
        }
        if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        out += c;
    }
}

// The encoding named by the XML declaration at the start of a document, if any.
// Only a real declaration counts ("<?xml" and a blank), not a processing
// instruction such as <?xml-stylesheet?>.
QString declaredEncoding(QStringView documentStart)
{
    static const QRegularExpression declared(
        QStringLiteral(R"(^\x{FEFF}?<\?xml\s[^>]*?encoding\s*=\s*["']([^"']*)["'])"));
    const QString start =
        documentStart.first(std::min<qsizetype>(documentStart.size(), 400)).toString();
    const auto match = declared.match(start);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A file saved as UTF-16 whose declaration names another encoding is refused by
// the parser with a vague complaint about the content; say what is actually wrong.
QString encodingMismatch(QByteArrayView bytes)
{
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (!littleEndian && !bytes.startsWith("\xFE\xFF")) return {};
    QStringDecoder decode(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString start = decode(bytes.first(std::min<qsizetype>(bytes.size(), 400)));
    const QString name = declaredEncoding(start);
    if (name.isEmpty() || name.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)) return {};
    return QStringLiteral(" The file is stored as UTF-16, but its declaration says %1.").arg(name);
}

QString readerError(const QString& path, const QXmlStreamReader& xml, QByteArrayView bytes)
{
    // Qt's own texts end with a full stop; the position follows before ours.
    QString reason = xml.errorString();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return QStringLiteral("\"%1\" could not be read as XML: %2 (line %3, column %4).")
               .arg(path, reason)
               .arg(xml.lineNumber())
               .arg(xml.columnNumber()) +
           encodingMismatch(bytes);
}

XmlReadResult failed(QString message)
{
    XmlReadResult result;
    result.error = std::move(message);
    return result;
}

// One message for every bound a file goes beyond.
QString beyondBound(const QString& path, const QString& what, qint64 line = 0)
{
    const QString where =
        line > 0 ? QStringLiteral("line %1 has").arg(line) : QStringLiteral("it has");
    return QStringLiteral("\"%1\" cannot be read: %2 %3, far more than a Velmora file ever holds.")
        .arg(path, where, what);
}

QString moreElements()
{
    return QStringLiteral("more than %1 elements").arg(MaxXmlElements);
}
QString moreAttributes()
{
    return QStringLiteral("an element with more than %1 attributes").arg(MaxXmlAttributes);
}
QString longerValue()
{
    return QStringLiteral("an attribute value longer than %1 characters").arg(MaxXmlTextLength);
}
QString longerText()
{
    return QStringLiteral("a text longer than %1 characters").arg(MaxXmlTextLength);
}

// --- decoding ----------------------------------------------------------------------

// The document's text, decoded the way the XML parser itself decodes bytes: the
// encoding its byte-order mark or first character shows (UTF-8 otherwise), and
// then the one its declaration names, if any. The parser is then given the text,
// so the attribute count below sees exactly what the parser will parse.
struct DecodedXml
{
    QString text;
    QString error;
};

DecodedXml decodeXml(QByteArrayView bytes, const QString& pathForMessages)
{
    DecodedXml result;
    const auto detected = QStringConverter::encodingForData(bytes, u'<');
    QStringDecoder decode(detected.value_or(QStringConverter::Utf8));
    result.text = decode(bytes);
    const QString declared = declaredEncoding(result.text);
    if (!declared.isEmpty()) {
        QStringDecoder named(declared.toUtf8().constData());
        if (!named.isValid()) {
            result.error =
                QStringLiteral("\"%1\" could not be read as XML: its declaration names the "
                               "encoding %2, which Velmora cannot read.")
                    .arg(pathForMessages, declared);
            return result;
        }
        result.text = named(bytes);
    }
    // A lone half of a surrogate pair is not a character: it becomes U+FFFD, the
    // replacement the decoders already put in for bytes that are not text.
    const qsizetype n = result.text.size();
    QChar* c = result.text.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c[i].isSurrogate()) {
            c[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return result;
}

// --- the attribute count, before the parser -----------------------------------------

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Walks the markup of a document just far enough to count the attributes of each
// start tag, so that an element with too many is refused before the parser spends
// quadratic time on it. Comments, CDATA sections and processing instructions are
// stepped over; at anything that is not well-formed the walk stops, because the
// parser stops there as well. Returns the line of the first tag with too many.
class AttributeCounter
{
public:
    explicit AttributeCounter(QStringView text) : m_text(text) {}

    std::optional<qint64> firstCrowdedTag()
    {
        while (m_at < m_text.size()) {
            if (m_text[m_at] != u'<') {
                step();
                continue;
            }
            if (starts(u"<!--")) {
                if (!skipPast(u"-->")) return std::nullopt;
            } else if (starts(u"<![CDATA[")) {
                if (!skipPast(u"]]>")) return std::nullopt;
            } else if (starts(u"<?")) {
                if (!skipPast(u"?>")) return std::nullopt;
            } else if (starts(u"<!")) {
                // A document type declaration, refused as soon as it is read, or
                // something that is not XML at all.
                return std::nullopt;
            } else if (starts(u"</")) {
                if (!skipPast(u">")) return std::nullopt;
            } else {
                const qint64 line = m_line;
                const std::optional<int> count = startTagAttributes();
                if (!count) return std::nullopt;
                if (*count > MaxXmlAttributes) return line;
            }
        }
        return std::nullopt;
    }

private:
    bool starts(QStringView s) const { return m_text.sliced(m_at).startsWith(s); }
    bool more() const { return m_at < m_text.size(); }
    QChar current() const { return m_text[m_at]; }

    void step()
    {
        if (m_text[m_at] == u'\n') ++m_line;
        ++m_at;
    }

    void stepTo(qsizetype end)
    {
        m_line += m_text.sliced(m_at, end - m_at).count(u'\n');
        m_at = end;
    }

    bool skipPast(QStringView end)
    {
        const qsizetype found = m_text.indexOf(end, m_at + 1);
        if (found < 0) return false;
        stepTo(found + end.size());
        return true;
    }

    void skipSpace()
    {
        while (more() && isXmlSpace(current()))
            step();
    }

    static bool endsName(QChar c)
    {
        return isXmlSpace(c) || c == u'=' || c == u'>' || c == u'/' || c == u'<';
    }

    // At the "<" of a start tag: its attribute count, past its ">"; nothing where it
    // stops being a tag.
    std::optional<int> startTagAttributes()
    {
        ++m_at;
        while (more() && !endsName(current()))
            ++m_at;
        for (int count = 0;;) {
            skipSpace();
            if (!more()) return std::nullopt;
            if (current() == u'>') {
                ++m_at;
                return count;
            }
            if (current() == u'/') {
                ++m_at;
                continue;
            }
            while (more() && !endsName(current()))
                ++m_at;
            skipSpace();
            if (!more() || current() != u'=') return std::nullopt;
            ++m_at;
            skipSpace();
            if (!more() || (current() != u'"' && current() != u'\'')) return std::nullopt;
            const qsizetype close = m_text.indexOf(current(), m_at + 1);
            if (close < 0) return std::nullopt;
            stepTo(close + 1);
            // Counting on past the bound would only cost time.
            if (++count > MaxXmlAttributes) return count;
        }
    }

    QStringView m_text;
    qsizetype m_at = 0;
    qint64 m_line = 1;
};

// --- what the writers may write ------------------------------------------------------

std::optional<QString> boundWritten(const QList<XmlElement>& children)
{
    // The root counts as an element too.
    if (children.size() >= MaxXmlElements) return moreElements();
    for (const XmlElement& child : children) {
        if (child.attributes.size() > MaxXmlAttributes) return moreAttributes();
        for (const auto& attribute : child.attributes) {
            if (attribute.second.size() > MaxXmlTextLength) return longerText();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> XmlElement::attribute(QStringView attributeName) const
{
    for (const auto& [name, value] : attributes) {
        if (name == attributeName) return value;
    }
    return std::nullopt;
}

QString xmlDeclarationLine()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n");
}

std::optional<QString> InitXML(ReplacementFile& file)
{
    if (auto error = file.open()) return error;
    auto encode = utf16LittleEndian(true);
    const QByteArray start = encode(xmlDeclarationLine());
    return file.write(start);
}

QString formatXmlDocument(const QString& rootName, const QList<XmlElement>& children)
{
    QString text = xmlDeclarationLine();
    text += u'<';
    text += rootName;
    text += u'>';
    for (const XmlElement& child : children) {
        text += LineBreak;
        text += Indentation;
        text += u'<';
        text += child.name;
        for (const auto& [name, value] : child.attributes) {
            text += u' ';
            text += name;
            text += QStringView(u"=\"");
            appendEscaped(text, value);
            text += u'"';
        }
        text += QStringView(u"></");
        text += child.name;
        text += u'>';
    }
    text += LineBreak;
    text += QStringView(u"</");
    text += rootName;
    text += QStringView(u">\n");
    return text;
}

QByteArray encodeXmlDocument(const QString& rootName, const QList<XmlElement>& children)
{
    auto encode = utf16LittleEndian(true);
    return encode(formatXmlDocument(rootName, children));
}

std::optional<QString> writeXmlFile(const QString& path, const QString& rootName,
                                    const QList<XmlElement>& children)
{
    // A file the readers would refuse is not written: the song would be lost at
    // its next opening rather than now, where the user still has it.
    const auto cannotReadBack = [&path](const QString& what) {
        return QStringLiteral("Cannot save \"%1\": it would have %2, more than Velmora can "
                              "read back.")
            .arg(path, what);
    };
    if (const auto beyond = boundWritten(children)) return cannotReadBack(*beyond);
    // InitXML writes the declaration; the rest follows without a second mark.
    QString body = formatXmlDocument(rootName, children);
    body.remove(0, xmlDeclarationLine().size());
    auto encode = utf16LittleEndian(false);
    const QByteArray bytes = encode(body);
    const qint64 declarationBytes = 2 + 2 * xmlDeclarationLine().size();
    if (declarationBytes + bytes.size() > MaxXmlFileBytes) {
        return cannotReadBack(QStringLiteral("more than %1 bytes").arg(MaxXmlFileBytes));
    }

    ReplacementFile file(path);
    if (auto error = InitXML(file)) return error;
    if (auto error = file.write(bytes)) return error;
    return file.commit();
}

namespace {

// The bytes of a file no larger than MaxXmlFileBytes (readRegularFile bounds them).
XmlReadResult readXmlBytes(QByteArrayView bytes, const QString& pathForMessages)
{
    if (bytes.isEmpty()) return failed(QStringLiteral("\"%1\" is empty.").arg(pathForMessages));

    const DecodedXml decoded = decodeXml(bytes, pathForMessages);
    if (!decoded.error.isEmpty()) return failed(decoded.error);
    if (const auto line = AttributeCounter(decoded.text).firstCrowdedTag())
        return failed(beyondBound(pathForMessages, moreAttributes(), *line));

    QXmlStreamReader xml(decoded.text);
    // Prefixed names are taken as plain names: these files use no namespaces, and an
    // undeclared prefix is not worth refusing a song for.
    xml.setNamespaceProcessing(false);

    XmlReadResult result;
    int depth = 0;
    int elements = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Internal entities are the one way a small file can blow up while it is
            // read; neither songs nor playlists have any use for a DTD.
            return failed(
                QStringLiteral("\"%1\" contains a document type declaration, which is not "
                               "accepted in Velmora files.")
                    .arg(pathForMessages));
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxXmlDepth) {
                return failed(QStringLiteral("\"%1\" is nested more than %2 elements deep.")
                                  .arg(pathForMessages)
                                  .arg(MaxXmlDepth));
            }
            if (++elements > MaxXmlElements)
                return failed(beyondBound(pathForMessages, moreElements()));
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.value().size() > MaxXmlTextLength)
                    return failed(beyondBound(pathForMessages, longerValue(), xml.lineNumber()));
            }
            if (depth != 2) break;
            XmlElement element;
            element.name = xml.qualifiedName().toString();
            element.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                element.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            result.children.append(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
            if (xml.text().size() > MaxXmlTextLength)
                return failed(beyondBound(pathForMessages, longerText(), xml.lineNumber()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionData().size() > MaxXmlTextLength)
                return failed(beyondBound(pathForMessages, longerText(), xml.lineNumber()));
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) return failed(readerError(pathForMessages, xml, bytes));
    return result;
}

} // namespace

XmlReadResult readXmlFile(const QString& path)
{
    FileReadResult file = readRegularFile(path, MaxXmlFileBytes);
    if (!file.ok()) return failed(file.error);
    return readXmlBytes(file.bytes, path);
}

} // namespace velmora
