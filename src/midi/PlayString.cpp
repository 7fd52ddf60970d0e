#include "PlayString.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace velmora {

namespace {

constexpr int PercussionChannel = 9;
constexpr int FirstPercussionValue = 128;
constexpr int LastInstrument = 174;
constexpr int LastNote = 127;
constexpr int LastOctave = 10;
constexpr quint64 LastTick = std::numeric_limits<quint32>::max();

// Each name follows its two-digit pitch class; a name is looked up by its
// first entry, so "D" finds "02D" and not the "D" of "01D-".
constexpr std::string_view NoteNames =
    "00C01C+01C#02D01D-03D+03D#04E03E-05F06F+06F#07G06G-08G+08G#09A08A-10A+10A#11B10B-";

std::optional<int> pitchClassOf(QStringView name)
{
    std::size_t at = 0;
    while (at < NoteNames.size()) {
        const int pitchClass = (NoteNames[at] - '0') * 10 + (NoteNames[at + 1] - '0');
        std::size_t end = at + 2;
        while (end < NoteNames.size() && (NoteNames[end] < '0' || NoteNames[end] > '9'))
            ++end;
        const std::string_view entry = NoteNames.substr(at + 2, end - at - 2);
        if (name.size() == qsizetype(entry.size()) &&
            std::equal(entry.begin(), entry.end(), name.begin(),
                       [](char a, QChar b) { return QChar(QLatin1Char(a)) == b; }))
            return pitchClass;
        at = end;
    }
    return std::nullopt;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A whole number written in decimal digits only: nothing for a sign, any other
// character, an empty text or a value past 32 bits (a tick count as long as
// the generator's longest Duration still reads).
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > qint64(LastTick)) return std::nullopt;
    }
    return value;
}

// Blanks and control characters at either end.
QStringView trimmedControls(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

class PhraseParser
{
public:
    explicit PhraseParser(const PhraseDefaults& defaults)
        : m_defaults(defaults), m_octave(defaults.octave)
    {
        if (defaults.instrument < FirstPercussionValue && defaults.channel != PercussionChannel) {
            m_noteChannel = defaults.channel;
        } else {
            m_noteChannel = PercussionChannel;
            m_percussion = defaults.instrument;
        }
    }

    Phrase parse(const QString& text)
    {
        QString phrase = trimmedControls(text).toString().toUpper();
        phrase.remove(QLatin1Char(' '));
        QStringView rest(phrase);
        while (!rest.isEmpty()) {
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            const QStringView item = comma < 0 ? rest : rest.left(comma);
            rest = comma < 0 ? QStringView() : rest.mid(comma + 1);
            if (item.isEmpty()) continue; // ",," changes nothing
            const QStringView trimmed = trimmedControls(item);
            if (trimmed.isEmpty()) break; // a blank item ends the phrase
            parseItem(trimmed);
        }
        // Stable, so that a note's on stays before its off when both fall on
        // one tick (a length of 0 with a Duration of 0).
        std::stable_sort(m_phrase.records.begin(), m_phrase.records.end(),
                         [](const NoteRecord& a, const NoteRecord& b) {
                             const bool aProgram = a.kind == EventKind::ProgramChange;
                             const bool bProgram = b.kind == EventKind::ProgramChange;
                             return a.time < b.time || (a.time == b.time && aProgram && !bProgram);
                         });
        return std::move(m_phrase);
    }

private:
    // The current length, taken from the generator while the phrase has set none.
    qint64 currentLength()
    {
        if (m_length < 0) m_length = m_defaults.duration;
        return m_length;
    }

    void parseItem(QStringView written)
    {
        // Brought to the full form start;note;length.
        QString item = written.toString();
        if (!isDigit(item.front()) && item.front() != QLatin1Char(';'))
            item.prepend(QLatin1Char(';'));
        if (item.front() == QLatin1Char(';')) item.prepend(QString::number(m_lastStart));
        if (item.count(QLatin1Char(';')) < 2) item.append(QLatin1Char(';'));
        if (item.back() == QLatin1Char(';')) item.append(QString::number(currentLength()));

        const QStringView view(item);
        const qsizetype first = view.indexOf(QLatin1Char(';'));
        const qsizetype second = view.indexOf(QLatin1Char(';'), first + 1);
        const QStringView startField = view.left(first);
        const QStringView noteField = view.mid(first + 1, second - first - 1);
        const QStringView lengthField = view.mid(second + 1);

        const std::optional<qint64> start = wholeNumber(startField);
        if (start) m_lastStart = *start;
        if (!start || *start != 0) m_phrase.chord = false;

        std::optional<int> instrument;
        std::optional<int> note;
        if (noteField.startsWith(QLatin1Char('I'))) {
            if (const auto n = wholeNumber(noteField.mid(1)); n && *n <= LastInstrument)
                instrument = int(*n);
        } else if (noteField.startsWith(QLatin1Char('N'))) {
            if (const auto n = wholeNumber(noteField.mid(1)); n && *n <= LastNote) note = int(*n);
        } else {
            note = noteName(noteField);
        }

        const std::optional<qint64> length = wholeNumber(lengthField);
        if (length && *length > 0) {
            if (m_length >= 0 && *length != m_length) m_phrase.chord = false;
            m_length = *length;
        }

        if (!start || !length || (!instrument && !note)) return;
        // A length of 0 means the current length, which is the generator's
        // Duration while no item has given one.
        const quint64 time = m_time + quint64(m_lastStart);
        const quint64 end = time + quint64(note ? currentLength() : 0);
        if (end > LastTick) return; // past what a 32-bit tick count reaches
        m_time = time;
        if (instrument) {
            addInstrument(*instrument);
        } else {
            addNote(*note, end);
        }
    }

    // A note name with its octave, or the current octave appended; the note
    // number when the name is in the table and the octave 0..10. The written
    // octave carries on even when the note falls above 127.
    std::optional<int> noteName(QStringView field)
    {
        QString name = field.toString();
        if (name.size() < 2 || !isDigit(name.back())) name += QString::number(m_octave);
        const qsizetype nameLength = isDigit(name[1]) ? 1 : 2;
        const std::optional<qint64> octave = wholeNumber(QStringView(name).mid(nameLength));
        const std::optional<int> pitchClass = pitchClassOf(QStringView(name).left(nameLength));
        if (!octave || *octave > LastOctave || !pitchClass) return std::nullopt;
        m_octave = int(*octave);
        const int number = 12 * m_octave + *pitchClass;
        if (number > LastNote) return std::nullopt;
        return number;
    }

    void addInstrument(int instrument)
    {
        // The percussion channel has no programs to change.
        if (m_defaults.channel == PercussionChannel) return;
        if (instrument >= FirstPercussionValue) {
            m_noteChannel = PercussionChannel;
            m_percussion = instrument;
        } else {
            m_noteChannel = m_defaults.channel;
        }
        m_phrase.records.push_back({quint32(m_time), EventKind::ProgramChange, quint32(instrument),
                                    quint8(m_noteChannel)});
    }

    void addNote(int note, quint64 end)
    {
        // A percussion sound reached from a melodic channel carries its
        // instrument value; the buffer builder makes it the key on channel 10.
        const bool percussion =
            m_noteChannel == PercussionChannel && m_defaults.channel != PercussionChannel;
        const auto value = quint32(percussion ? m_percussion : note);
        m_phrase.records.push_back(
            {quint32(m_time), EventKind::NoteOn, value, quint8(m_noteChannel)});
        m_phrase.records.push_back(
            {quint32(end), EventKind::NoteOff, value, quint8(m_noteChannel)});
    }

    PhraseDefaults m_defaults;
    Phrase m_phrase;
    quint64 m_time = 0;     // running start: the gaps of the items that sounded
    qint64 m_lastStart = 0; // last gap written
    qint64 m_length = -1;   // current length; none given yet
    int m_octave;
    int m_noteChannel = 0;
    int m_percussion = 0;
};

} // namespace

Phrase parsePlayString(const QString& text, const PhraseDefaults& defaults)
{
    return PhraseParser(defaults).parse(text);
}

} // namespace velmora
