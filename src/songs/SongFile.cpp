/*
 * Converts song files to and from two views through the XML helpers: a playback schedule of typed
 * TLine entries, and an editor list of text rows. Both readers take the root's children from
 * readXmlFile in file order, and a failed attribute conversion becomes a Failure whose message
 * ends the read. Both writers build one Song_Properties element followed by one Instruction
 * element per entry, under the same root name.
 */
#include "SongFile.h"

#include "PercussionTable.h"
#include "XmlFile.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

const QString RootName = QStringLiteral("Velmora_Song");
const QString PropertiesName = QStringLiteral("Song_Properties");
const QString InstructionName = QStringLiteral("Instruction");

struct KindWord
{
    LineKind kind;
    QStringView word;       // the `Type` in the file
    QStringView editorText; // the instruction text of the editor's list
};
// typeWord and editorTypeWord search this table, but readInstruction compares the same file words
// as its own literals, so a word changed here must change there too.
constexpr std::array<KindWord, 4> KindWords = {{
    {LineKind::ChangeTempo, u"Change_Tempo", u"Change Tempo"},
    {LineKind::TimeSignature, u"Time_Signature", u"Time Signature"},
    {LineKind::DisplayLyrics, u"Display_Lyrics", u"Display Lyrics"},
    {LineKind::ChangeInstrument, u"Change_Instrument", u"Change Instrument"},
}};

// A conversion that stops the reading, carrying its message.
struct Failure
{
    QString message;
};

// The attribute as text; a missing one fails as a conversion of nothing.
std::optional<Failure> textOf(const XmlElement& e, QStringView name, QString& out)
{
    const auto value = e.attribute(name);
    // A missing attribute fails like an unconvertible one; the message differs only in the wanted
    // type, String here and Integer in integerOf.
    if (!value) return Failure{missingAttributeMessage(false)};
    out = *value;
    return std::nullopt;
}

std::optional<Failure> integerOf(const QString& text, qint32& out)
{
    bool ok = false;
    // Base 10 only, so "0x10" fails rather than reading as 16; a value outside the int range also
    // fails.
    const int v = text.toInt(&ok, 10);
    if (!ok) return Failure{notAnIntegerMessage(text)};
    out = v;
    return std::nullopt;
}

std::optional<Failure> integerOf(const XmlElement& e, QStringView name, qint32& out)
{
    const auto value = e.attribute(name);
    if (!value) return Failure{missingAttributeMessage(true)};
    return integerOf(*value, out);
}

// Reads one `Instruction` the way playback needs it.
std::optional<Failure> readInstruction(const XmlElement& e, TLine& line)
{
    // Either failure ends the read before Type is looked at, and the caller then discards the
    // partly filled line.
    if (auto f = integerOf(e, u"bar", line.Bar)) return f;
    if (auto f = integerOf(e, u"beat", line.Beat)) return f;

    const auto type = e.attribute(u"Type");
    // Covers a missing Type, an unknown Type and an unknown instrument name, keeping their texts
    // so elementOf can write them back; RawValue stays empty when Value is missing.
    const auto keepUninterpreted = [&] {
        line.Kind = LineKind::NoEffect;
        line.RawType = type;
        line.RawValue = e.attribute(u"Value");
    };
    if (!type) {
        keepUninterpreted();
        return std::nullopt;
    }

    QString value;
    if (*type == u"Change_Tempo") {
        line.Kind = LineKind::ChangeTempo;
        return integerOf(e, u"Value", line.TempoValue);
    }
    if (*type == u"Time_Signature") {
        if (auto f = textOf(e, u"Value", value)) return f;
        // Split at the first "/"; without one the part before it is empty, which
        // fails as an empty number.
        const qsizetype slash = value.indexOf(u'/');
        // Example: "6/8" gives beats "6" and unit "8"; "7" has slash -1, so the unit is the whole
        // text and beats is empty; "3/4/4" leaves "4/4" as the unit, which fails as an integer.
        const QString beats = slash < 0 ? QString() : value.left(slash);
        const QString unit = value.mid(slash + 1);
        line.Kind = LineKind::TimeSignature;
        if (auto f = integerOf(beats, line.BeatsInBar)) return f;
        return integerOf(unit, line.BeatUnit);
    }
    if (*type == u"Display_Lyrics") {
        line.Kind = LineKind::DisplayLyrics;
        return textOf(e, u"Value", line.Lyric);
    }
    if (*type == u"Change_Instrument") {
        if (auto f = textOf(e, u"Value", value)) return f;
        // Only a name the percussion table finds becomes an instrument change, with the code
        // valueOf gives for its position.
        if (const auto position = PercussionTable::positionOf(value)) {
            line.Kind = LineKind::ChangeInstrument;
            line.InstrumentCode = *PercussionTable::valueOf(*position);
        } else {
            keepUninterpreted(); // a name we have no sound for keeps the current one
        }
        return std::nullopt;
    }
    // Any other Type word, such as one from a newer copy, keeps the entry as NoEffect instead of
    // failing the read.
    keepUninterpreted();
    return std::nullopt;
}

// The `Type` word of one of the editor's four instruction texts, compared exactly.
std::optional<QString> editorTypeWord(const QString& instructionText)
{
    for (const auto& k : KindWords) {
        // Exact match: "change tempo" or "Change_Tempo" matches nothing, so the editor's writer
        // falls back to the row's FileType.
        if (instructionText == k.editorText) return k.word.toString();
    }
    return std::nullopt;
}

XmlElement elementOf(const SongProperties& p)
{
    return {PropertiesName, {{"Title", p.Title}, {"Artist", p.Artist}, {"Author", p.Author}}};
}

XmlElement elementOf(const TLine& line)
{
    // bar and beat are always written; Type and Value follow only as the kind allows.
    XmlElement e{InstructionName,
                 {{"bar", QString::number(line.Bar)}, {"beat", QString::number(line.Beat)}}};
    auto add = [&e](const char* name, const QString& value) {
        e.attributes.append({QString::fromLatin1(name), value});
    };
    switch (line.Kind) {
    case LineKind::ChangeTempo:
        add("Type", typeWord(line.Kind));
        add("Value", QString::number(line.TempoValue));
        break;
    case LineKind::TimeSignature:
        add("Type", typeWord(line.Kind));
        add("Value", QStringLiteral("%1/%2").arg(line.BeatsInBar).arg(line.BeatUnit));
        break;
    case LineKind::DisplayLyrics:
        add("Type", typeWord(line.Kind));
        add("Value", line.Lyric);
        break;
    case LineKind::ChangeInstrument:
        add("Type", typeWord(line.Kind));
        // A code without a name cannot come from a file; an empty name reads back
        // as an instruction without effect rather than failing the song.
        add("Value", PercussionTable::nameOf(line.InstrumentCode).value_or(QString()));
        break;
    case LineKind::NoEffect:
        // Writes back only the attributes the entry was read with, so a missing Type or Value
        // stays missing and the file reads back as the same entry.
        if (line.RawType) add("Type", *line.RawType);
        if (line.RawValue) add("Value", *line.RawValue);
        break;
    }
    return e;
}

QList<XmlElement> elementsOf(const SongProperties& properties, const TSong& song)
{
    QList<XmlElement> children;
    // One more for the properties element, which always goes first, even for an empty schedule.
    children.reserve(qsizetype(song.size()) + 1);
    children.append(elementOf(properties));
    for (const TLine& line : song)
        children.append(elementOf(line));
    return children;
}

} // namespace

QString notAnIntegerMessage(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString missingAttributeMessage(bool wantedInteger)
{
    // Example: a missing bar gives "Could not convert variant of type (Null) into type (Integer)".
    return QStringLiteral("Could not convert variant of type (%1) into type (%2)")
        .arg(QStringLiteral("Null"),
             wantedInteger ? QStringLiteral("Integer") : QStringLiteral("String"));
}

QString typeWord(LineKind kind)
{
    for (const auto& k : KindWords) {
        if (k.kind == kind) return k.word.toString();
    }
    return {};
}

std::optional<QString> writeSongFile(const QString& path, const SongProperties& properties,
                                     const TSong& song)
{
    return writeXmlFile(path, RootName, elementsOf(properties, song));
}

QByteArray encodeSongFile(const SongProperties& properties, const TSong& song)
{
    return encodeXmlDocument(RootName, elementsOf(properties, song));
}

std::optional<QString> readSongForPlayback(const QString& path, TSong& song,
                                           SongProperties& properties)
{
    const XmlReadResult xml = readXmlFile(path);
    if (!xml.ok()) return xml.error;

    // Everything goes into copies first: a file that fails half-way must not leave
    // a half-read schedule behind, which a later save would write over a song.
    TSong lines;
    SongProperties props = properties;
    // Other elements are skipped. Each Song_Properties overwrites props, so the last one wins, and
    // a missing Title, Author or Artist fails the read, checked in that order.
    for (const XmlElement& e : xml.children) {
        if (e.name == InstructionName) {
            TLine line;
            if (auto f = readInstruction(e, line)) return f->message;
            lines.push_back(std::move(line));
        } else if (e.name == PropertiesName) {
            if (auto f = textOf(e, u"Title", props.Title)) return f->message;
            if (auto f = textOf(e, u"Author", props.Author)) return f->message;
            if (auto f = textOf(e, u"Artist", props.Artist)) return f->message;
        }
    }
    // Reached only when every element converted, so song and properties change together or not at
    // all.
    song = std::move(lines);
    properties = std::move(props);
    return std::nullopt;
}

EditorSong readSongForEditor(const QString& path)
{
    EditorSong result;
    const XmlReadResult xml = readXmlFile(path);
    if (!xml.ok()) {
        result.Error = xml.error;
        return result;
    }

    // Only the first Song_Properties counts here, unlike the playback reader, which keeps the
    // last.
    const auto properties =
        std::find_if(xml.children.cbegin(), xml.children.cend(),
                     [](const XmlElement& e) { return e.name == PropertiesName; });
    if (properties == xml.children.cend()) {
        result.Error =
            QStringLiteral("\"%1\" is not a song file: it has no %2.").arg(path, PropertiesName);
        return result;
    }
    // A missing attribute gives nothing, which leaves the dialog field alone; an empty one gives
    // an empty text.
    result.Properties.Title = properties->attribute(u"Title");
    result.Properties.Artist = properties->attribute(u"Artist");
    result.Properties.Author = properties->attribute(u"Author");

    for (const XmlElement& e : xml.children) {
        if (e.name != InstructionName) continue;
        qint32 bar = 0;
        qint32 beat = 0;
        EditorRow row;
        // Unlike the playback reader, Type and Value are required here: a missing one fails the
        // read even where playback would keep the entry without effect.
        std::optional<Failure> f = integerOf(e, u"bar", bar);
        if (!f) f = integerOf(e, u"beat", beat);
        if (!f) f = textOf(e, u"Type", row.Instruction);
        if (!f) f = textOf(e, u"Value", row.Value);
        if (f) {
            result.Error = f->message;
            return result;
        }
        row.Position = QStringLiteral("%1.%2").arg(bar).arg(beat);
        const QString type = row.Instruction;
        // Example: "Change_Tempo" becomes the known "Change Tempo", so no FileType is kept;
        // "Fade_Out" becomes "Fade Out", which is unknown, so FileType keeps "Fade_Out" for the
        // writer.
        row.Instruction.replace(u'_', u' ');
        if (!editorTypeWord(row.Instruction)) row.FileType = type;
        result.Rows.append(std::move(row));
    }
    return result;
}

std::optional<QString> writeEditorSongFile(const QString& path, const SongProperties& properties,
                                           std::span<const EditorRow> rows)
{
    QList<XmlElement> children;
    children.reserve(qsizetype(rows.size()) + 1);
    children.append(elementOf(properties));
    for (const EditorRow& row : rows) {
        // The position is written as the editor shows it, not re-read as numbers.
        const qsizetype dot = row.Position.indexOf(u'.');
        XmlElement e{InstructionName,
                     {{"bar", dot < 0 ? row.Position : row.Position.left(dot)},
                      {"beat", dot < 0 ? QString() : row.Position.mid(dot + 1)}}};
        // A known text wins over FileType, so a row the user changed to one of the four texts
        // writes its new word.
        if (const auto word = editorTypeWord(row.Instruction))
            e.attributes.append({QStringLiteral("Type"), *word});
        else if (row.FileType)
            e.attributes.append({QStringLiteral("Type"), *row.FileType});
        e.attributes.append({QStringLiteral("Value"), row.Value});
        children.append(std::move(e));
    }
    return writeXmlFile(path, RootName, children);
}

} // namespace velmora
