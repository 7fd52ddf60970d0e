#include "SettingsStore.h"

#include "ReplacementFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace velmora {

namespace {

constexpr std::array Names{
    SettingsStore::FontName,   SettingsStore::FontSize,   SettingsStore::FontColor,
    SettingsStore::FontStyle,  SettingsStore::AutoReduce, SettingsStore::ShowTips,
    SettingsStore::Device,     SettingsStore::Instrument, SettingsStore::AutoHide,
    SettingsStore::BeatVolume, SettingsStore::BarVolume,  SettingsStore::Skin,
    SettingsStore::DoubleFont, SettingsStore::LinkEnabled};

constexpr QLatin1StringView Section{"[General]"};

// The raw value text of each name, in the order of Names.
using RawValues = std::array<std::optional<QString>, Names.size()>;

std::optional<std::size_t> indexOf(QStringView name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (name == QLatin1StringView(Names[i])) return i;
    }
    return std::nullopt;
}

// Blanks and tabs at both ends; the other white space is part of a value.
QStringView trimmedBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

void appendCodePoint(QString& out, char32_t c)
{
    // Half a surrogate pair or a number past Unicode is not a character.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = QChar::ReplacementCharacter;
    out += QString::fromUcs4(&c, 1);
}

// The one-letter escapes: the letter written, the character meant.
constexpr std::array<std::pair<char16_t, char16_t>, 7> Escapes{{
    {u'a', u'\a'},
    {u'b', u'\b'},
    {u'f', u'\f'},
    {u'n', u'\n'},
    {u'r', u'\r'},
    {u't', u'\t'},
    {u'v', u'\v'},
}};

// The character a one-letter escape stands for; the letter itself for \\, \",
// \' and \? and for any letter without a meaning.
QChar escapedCharacter(QChar letter)
{
    for (const auto& [written, meant] : Escapes) {
        if (letter == written) return meant;
    }
    return letter;
}

bool isOctal(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// A value as QSettings escapes it: quotation marks around any part of it,
// backslash escapes (\n, \t, \x1f, \0 and the like) and a ";" outside quotation
// marks starting a comment, with the blanks before the comment not belonging to
// the value.
QString unescaped(QStringView raw)
{
    QString out;
    qsizetype significant = 0; // the length without blanks left before a comment
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u';' && !quoted) {
            break;
        } else if (c != u'\\') {
            out += c;
            if (quoted || (c != u' ' && c != u'\t')) significant = out.size();
            continue;
        } else if (++i == raw.size()) {
            break;
        } else if (raw[i] == u'x') {
            char32_t value = 0;
            bool any = false;
            for (; i + 1 < raw.size() && hexValue(raw[i + 1]) >= 0; any = true) {
                // Past Unicode stays past it, however many digits follow.
                const int digit = hexValue(raw[++i]);
                if (value <= 0x10FFFF) value = value * 16 + char32_t(digit);
            }
            if (any) appendCodePoint(out, value);
        } else if (isOctal(raw[i])) {
            char32_t value = raw[i].unicode() - u'0';
            for (int digits = 1; digits < 3 && i + 1 < raw.size() && isOctal(raw[i + 1]); ++digits)
                value = value * 8 + (raw[++i].unicode() - u'0');
            appendCodePoint(out, value);
        } else {
            out += escapedCharacter(raw[i]);
        }
        significant = out.size();
    }
    out.truncate(significant);
    return out;
}

// The value's text, or nothing for a serialized value, which is never decoded.
// Plain texts that begin with "@" are stored with a second "@" in front.
std::optional<QString> plainText(const QString& raw)
{
    QString text = unescaped(raw);
    if (text.startsWith(QLatin1StringView("@@"))) return text.sliced(1);
    if (text.startsWith(u'@')) return std::nullopt;
    return text;
}

RawValues linesOf(QStringView text)
{
    RawValues values;
    // Values before any section, or in [General], are the application's own.
    bool general = true;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf(u'\n');
        const QStringView line = trimmedBlanks(end < 0 ? text : text.first(end));
        text = end < 0 ? QStringView() : text.sliced(end + 1);
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#') continue;
        if (line.front() == u'[') {
            general = line == Section;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || !general) continue;
        if (const auto index = indexOf(trimmedBlanks(line.first(equals))))
            values[*index] = trimmedBlanks(line.sliced(equals + 1)).toString();
    }
    return values;
}

std::optional<qint64> integerOf(const std::optional<QString>& raw)
{
    if (!raw) return std::nullopt;
    const auto text = plainText(*raw);
    if (!text) return std::nullopt;
    // Base 0 also accepts hexadecimal ("0x6") in a hand-edited file.
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok, 0);
    if (!ok) return std::nullopt;
    return n;
}

// Every integer in the store is a 32-bit value; anything wider is a stray edit.
std::optional<int> intOf(const std::optional<QString>& raw)
{
    const auto n = integerOf(raw);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

std::optional<bool> boolOf(const std::optional<QString>& raw)
{
    // Written as 1 or 0 and read as true when non-zero; "true"/"false" are
    // accepted too, because that is how QSettings itself writes a bool.
    if (const auto n = integerOf(raw)) return *n != 0;
    if (!raw) return std::nullopt;
    const auto text = plainText(*raw);
    if (!text) return std::nullopt;
    const QString word = text->trimmed();
    if (word.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) return true;
    if (word.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

std::optional<QString> nameOf(const std::optional<QString>& raw)
{
    if (!raw) return std::nullopt;
    auto text = plainText(*raw);
    if (!text || text->size() > SettingsStore::MaxNameLength) return std::nullopt;
    return text;
}

template <class T> void readInto(T& target, const std::optional<T>& value)
{
    if (value) target = *value;
}

// The inverse of unescaped(), in the form QSettings writes: quotation marks
// around a value that holds ";", "," or "=" or begins or ends with a blank, and
// a hexadecimal escape also for a digit that would otherwise extend the one
// before it.
QString escaped(const QString& text)
{
    QString out;
    if (text.startsWith(u'@')) out += u'@';
    bool needsQuotes = false;
    bool afterHexEscape = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        const char16_t u = c.unicode();
        if (u == u';' || u == u',' || u == u'=') needsQuotes = true;
        const auto hexEscape = [&out, &afterHexEscape](char16_t code) {
            out += QStringLiteral("\\x%1").arg(uint(code), 0, 16);
            afterHexEscape = true;
        };
        if (afterHexEscape && hexValue(c) >= 0) {
            hexEscape(u);
            continue;
        }
        afterHexEscape = false;
        const auto escape = std::find_if(Escapes.begin(), Escapes.end(),
                                          [u](const auto& e) { return e.second == u; });
        if (escape != Escapes.end()) {
            out += u'\\';
            out += QChar(escape->first);
            continue;
        }
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
            continue;
        }
        if (u < 0x20 || u == 0x7F) {
            hexEscape(u);
        } else if (c.isSurrogate()) {
            // Only whole pairs are characters (a pair's halves arrive one by one
            // here and are both kept).
            const bool paired =
                (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ||
                (c.isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate());
            out += paired ? c : QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    if (needsQuotes || text.startsWith(u' ') || text.endsWith(u' ')) out = u'"' + out + u'"';
    return out;
}

} // namespace

SettingsStore::SettingsStore(QString path) : m_path(std::move(path)) {}

std::unique_ptr<SettingsStore> SettingsStore::openUserStore()
{
    // Where QSettings kept the file for organisation "Quorvane", application
    // "Velmora", so that a user's settings carry over.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<SettingsStore>(
        QDir(config).filePath(QStringLiteral("Quorvane/Velmora.conf")));
}

SettingsValues SettingsStore::load() const
{
    const FileReadResult file = readRegularFile(m_path, MaxFileBytes);
    if (!file.ok()) return {};
    return parse(file.bytes);
}

SettingsValues SettingsStore::parse(QByteArrayView text)
{
    const RawValues raw = linesOf(QString::fromUtf8(text));
    const auto at = [&raw](const char* name) -> const std::optional<QString>& {
        return raw[*indexOf(QString::fromLatin1(name))];
    };

    SettingsValues v;
    readInto(v.fontName, nameOf(at(FontName)));
    // A font size the lyric line cannot be laid out with (0, negative, or so large
    // that twice it overflows) counts as missing like any other unusable value.
    if (const auto size = intOf(at(FontSize));
        size && *size >= SettingsValues::MinFontSize && *size <= SettingsValues::MaxFontSize)
        v.fontSize = *size;
    if (const auto color = integerOf(at(FontColor));
        color && *color >= std::numeric_limits<std::int32_t>::min() && *color <= 0xFFFFFFFFLL)
        v.fontColor = std::uint32_t(*color);
    v.fontStyle = intOf(at(FontStyle));
    readInto(v.autoReduce, boolOf(at(AutoReduce)));
    readInto(v.showTips, boolOf(at(ShowTips)));
    v.device = intOf(at(Device));
    v.instrument = intOf(at(Instrument));
    readInto(v.autoHide, boolOf(at(AutoHide)));
    readInto(v.beatVolume, intOf(at(BeatVolume)));
    readInto(v.barVolume, intOf(at(BarVolume)));
    readInto(v.skin, nameOf(at(Skin)));
    readInto(v.doubleFont, boolOf(at(DoubleFont)));
    readInto(v.linkEnabled, boolOf(at(LinkEnabled)));
    return v;
}

QByteArray SettingsStore::format(const SettingsValues& values)
{
    const auto flag = [](bool b) { return QStringLiteral("%1").arg(b ? 1 : 0); };
    const QString lines[] = {
        escaped(values.fontName),
        QString::number(values.fontSize),
        QString::number(int(values.fontColor)),
        QString::number(values.fontStyle.value_or(static_cast<int>(FontStyleBit::Bold))),
        flag(values.autoReduce),
        flag(values.showTips),
        // Nothing selected is written as -1.
        QString::number(values.device.value_or(-1)),
        QString::number(values.instrument.value_or(-1)),
        flag(values.autoHide),
        QString::number(values.beatVolume),
        QString::number(values.barVolume),
        escaped(values.skin),
        flag(values.doubleFont),
        flag(values.linkEnabled),
    };
    QString text = Section + u'\n';
    for (std::size_t i = 0; i < Names.size(); ++i)
        text += QLatin1StringView(Names[i]) + u'=' + lines[i] + u'\n';
    return text.toUtf8();
}

std::optional<QString> SettingsStore::save(const SettingsValues& values) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("The settings could not be saved: the folder \"%1\" cannot be "
                              "created.")
            .arg(folder);
    }
    if (const auto error = replaceRegularFile(m_path, format(values)))
        return QStringLiteral("The settings could not be saved.\n\n%1").arg(*error);
    return std::nullopt;
}

} // namespace velmora
