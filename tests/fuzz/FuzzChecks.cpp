/*
 * Holds the property checks run on fuzz inputs. runCheck dispatches by target: sync pieces and
 * play strings are checked in memory, and every other target is first written to an "input" file
 * in the scratch folder. A file check reads the input with the program's own reader. On failure it
 * requires a message and an unchanged prior state; on success it writes what was read to a scratch
 * file, reads it back and requires the same values. Each check returns a Violation holding a text
 * that names the first broken property, or std::nullopt when all of them hold.
 */
#include "FuzzChecks.h"

#include "PlayString.h"
#include "PlaylistFile.h"
#include "PlaylistModel.h"
#include "SettingsStore.h"
#include "SongDocument.h"
#include "SongFile.h"
#include "StreamBuffer.h"
#include "SyncProtocol.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <tuple>

namespace velmora::fuzz {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// Prints every field of a TLine for firstDifference, showing an absent raw type or value as
// "(none)".
std::string describe(const TLine& l)
{
    return "bar " + std::to_string(l.Bar) + " beat " + std::to_string(l.Beat) + " kind " +
           std::to_string(int(l.Kind)) + " lyric \"" + text(l.Lyric) + "\" instrument " +
           std::to_string(l.InstrumentCode) + " tempo " + std::to_string(l.TempoValue) + " " +
           std::to_string(l.BeatsInBar) + "/" + std::to_string(l.BeatUnit) + " type \"" +
           text(l.RawType.value_or("(none)")) + "\" value \"" +
           text(l.RawValue.value_or("(none)")) + "\"";
}

// Prints all settings fields in one line, showing absent optionals as "none", for the settings
// round-trip report.
std::string describe(const SettingsValues& v)
{
    const auto optional = [](const std::optional<int>& n) {
        return n ? std::to_string(*n) : std::string("none");
    };
    return "{\"" + text(v.fontName) + "\", " + std::to_string(v.fontSize) + ", " +
           std::to_string(v.fontColor) + ", " + optional(v.fontStyle) + ", " +
           std::to_string(v.autoReduce) + std::to_string(v.showTips) + ", " + optional(v.device) +
           ", " + optional(v.instrument) + ", " + std::to_string(v.autoHide) + ", " +
           std::to_string(v.beatVolume) + ", " + std::to_string(v.barVolume) + ", \"" +
           text(v.skin) + "\", " + std::to_string(v.doubleFont) + ", " +
           std::to_string(v.linkEnabled) + "}";
}

// Where two songs part, for the report.
std::string firstDifference(const TSong& a, const TSong& b)
{
    // A size mismatch is reported first, which also keeps the index loop below within both songs.
    if (a.size() != b.size())
        return std::to_string(a.size()) + " instructions became " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) return describe(a[i]) + " became " + describe(b[i]);
    }
    return "(no difference)";
}

// A recognisable starting line, so a failed read that touched the song shows up as a difference
// from it.
TLine beforeLine()
{
    TLine line;
    line.Bar = 7;
    line.Beat = 2;
    line.Kind = LineKind::DisplayLyrics;
    line.Lyric = QStringLiteral("before");
    return line;
}

// The playlist's window side, which reading a file never calls.
struct NoPlayback : PlaylistHost
{
    bool Playing() const override { return false; }
    void Stop() override {}
    void StopLabelClick() override {}
    bool PlaySong(const QString&) override { return false; }
    QString CurrentSongFile() const override { return {}; }
};

} // namespace

Violation checkSongPlayback(const QString& input, const QString& scratch)
{
    // The song and properties start out filled, so the comparison after a failed read can detect a
    // change.
    const TSong before = {beforeLine()};
    const SongProperties beforeProps{"title before", "artist before", "author before"};
    TSong song = before;
    SongProperties props = beforeProps;
    // A returned message means the read failed; otherwise song and props now hold what the file
    // gave.
    if (const auto error = readSongForPlayback(input, song, props)) {
        if (error->isEmpty()) return "a failed read gave no message";
        if (song != before) return "a failed read changed the song: " + text(*error);
        if (props != beforeProps) return "a failed read changed the properties: " + text(*error);
        return std::nullopt;
    }

    // The round trip: write what was read to again.xms, read it into fresh objects and compare.
    const QString again = scratch + QStringLiteral("/again.xms");
    if (const auto error = writeSongFile(again, props, song))
        return "what was read cannot be written: " + text(*error);
    TSong back;
    SongProperties backProps;
    if (const auto error = readSongForPlayback(again, back, backProps))
        return "what was written cannot be read: " + text(*error);
    if (back != song)
        return "the instructions changed on the way back: " + firstDifference(song, back);
    if (backProps != props) {
        return "the properties changed on the way back: \"" + text(props.Title) + "\" became \"" +
               text(backProps.Title) + "\"";
    }
    return std::nullopt;
}

Violation checkSongEditor(const QString& input, const QString& scratch)
{
    // Before the load the document has a row, a title and an artist, so its modified flag and undo
    // count are not at their defaults. The snapshot below can then catch a load that resets them.
    SongDocument document;
    document.AddInstruction(7, 2, QStringLiteral("Display Lyrics"), QStringLiteral("before"));
    document.setTitle(QStringLiteral("title before"));
    document.setArtist(QStringLiteral("artist before"));
    const QList<EditorRow> rows = document.table().rows();
    const SongProperties props = document.properties();
    const bool modified = document.modified();
    const int undoSteps = document.undoStack().count();

    // A failed load must also leave the document unbound: it was never saved, so EditorFileName
    // has to stay empty.
    if (const auto error = document.LoadSong(input)) {
        if (error->isEmpty()) return "a failed load gave no message";
        if (document.table().rows() != rows || document.properties() != props ||
            document.modified() != modified || document.undoStack().count() != undoSteps ||
            !document.EditorFileName().isEmpty())
            return "a failed load changed the document: " + text(*error);
        return std::nullopt;
    }
    // A successful load must leave the document unmodified and bound to the input path.
    if (document.modified()) return "a loaded song counts as modified";
    if (document.EditorFileName() != input) return "a loaded song is not bound to its file";

    const QString again = scratch + QStringLiteral("/again.xms");
    if (const auto error = document.SaveSong(again))
        return "what was loaded cannot be saved: " + text(*error);
    SongDocument back;
    if (const auto error = back.LoadSong(again))
        return "what was saved cannot be loaded: " + text(*error);
    // Only the row counts are reported, though the whole rows were compared.
    if (back.table().rows() != document.table().rows()) {
        return "the rows changed on the way back: " + std::to_string(document.table().rowCount()) +
               " rows became " + std::to_string(back.table().rowCount());
    }
    if (back.properties() != document.properties()) return "the properties changed on the way back";
    return std::nullopt;
}

Violation checkPlaylist(const QString& input, const QString& scratch)
{
    NoPlayback host;
    PlaylistModel model(host);
    // Two rows are added before the load, so a load that leaves them in place or drops them shows
    // up.
    model.AddLabelClick({QStringLiteral("/before/a.xms"), QStringLiteral("/before/b.xms")});
    const QList<PlaylistRow> before = model.rows();

    // The file is read twice, once by the file reader to learn what it holds and once through the
    // model, so the model's outcome can be compared with the reader's.
    const PlaylistReadResult read = readPlaylistFile(input);
    const auto error = model.LoadPlayList(input);
    if (read.status == PlaylistReadStatus::Unreadable) {
        if (!error || error->isEmpty()) return "an unreadable playlist gave no message";
        if (model.rows() != before)
            return "an unreadable playlist changed the rows: " + text(*error);
        return std::nullopt;
    }
    // A message must come exactly when the reading was incomplete. A file read up to a faulty
    // entry still gives a message, yet the model takes the entries read before it.
    if (error.has_value() != (read.status != PlaylistReadStatus::Complete))
        return "the message and the reading disagree";
    if (model.entries() != read.entries) return "the rows are not the entries read";

    // Whatever was read, complete or up to a faulty entry, is written and read whole.
    const QString again = scratch + QStringLiteral("/again.xmp");
    // The rows are saved and read back, and the result must be complete and equal to the entries
    // first read.
    if (const auto saved = model.SavePlayList(again))
        return "what was read cannot be written: " + text(*saved);
    const PlaylistReadResult back = readPlaylistFile(again);
    if (back.status != PlaylistReadStatus::Complete)
        return "what was written cannot be read: " + text(back.error);
    if (back.entries != read.entries) return "the entries changed on the way back";
    return std::nullopt;
}

Violation checkSettings(const QString& input, const QString& scratch)
{
    // load reads any input; the results must lie within the limits the program relies on.
    const SettingsValues values = SettingsStore(input).load();
    if (values.fontSize < SettingsValues::MinFontSize ||
        values.fontSize > SettingsValues::MaxFontSize)
        return "a font size the lyric line cannot take: " + std::to_string(values.fontSize);
    if (values.fontName.size() > SettingsStore::MaxNameLength ||
        values.skin.size() > SettingsStore::MaxNameLength)
        return "a name longer than any";

    // Writes the values to a scratch file and loads them back; the only differences allowed are
    // the defaults set below.
    const SettingsStore again(scratch + QStringLiteral("/again.conf"));
    if (const auto error = again.save(values)) return "the values cannot be saved: " + text(*error);
    // A missing style, device or instrument is written as what the dialog then
    // shows: bold, and no selection (-1).
    SettingsValues expected = values;
    expected.fontStyle = values.fontStyle.value_or(int(FontStyleBit::Bold));
    expected.device = values.device.value_or(-1);
    expected.instrument = values.instrument.value_or(-1);
    const SettingsValues back = again.load();
    if (!(back == expected))
        return "the values changed on the way back: " + describe(expected) + " -> " +
               describe(back);
    return std::nullopt;
}

Violation checkSyncPiece(QByteArrayView piece)
{
    // ProcessSync gives the fields it applied, in order, and an optional error.
    const SyncReading reading = ProcessSync(piece);
    const QList<FieldApplication>& fields = reading.fields;
    // Field i must be the field at index i mod SyncFieldCount, so the records are applied whole
    // and in field order.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].field != SyncField(i % SyncFieldCount)) return "fields out of order";
    }
    // Without an error, only whole records may have been applied.
    if (!reading.error && fields.size() % SyncFieldCount != 0)
        return "a record applied without all its fields";
    if (reading.error && reading.error->isEmpty()) return "a failed field gave no message";

    // Every whole record, as a server sends it, reads back as the same values;
    // only the running flag and, while not running, the time into the beat are
    // normalised by the server.
    QByteArray replies;
    QList<FieldApplication> expected;
    // Walks whole records only; a trailing part record, possible only with an error, is left out
    // of the round trip.
    for (qsizetype at = 0; at + SyncFieldCount <= fields.size(); at += SyncFieldCount) {
        // number(f) reads offset f within the current record, which relies on the field order
        // checked above.
        const auto number = [&](SyncField f) { return fields[at + qsizetype(f)].number; };
        const QString lyric = fields[at + qsizetype(SyncField::Lyric)].lyric;
        // A lyric holding a field or record separator could not be written back in a reply, so a
        // reading that yields one is itself a violation.
        if (lyric.contains(u';') || lyric.contains(u'"') || lyric.contains(u'\r') ||
            lyric.contains(u'\n'))
            return "a lyric holds what ends a field or a record";
        BeatSnapshot state;
        state.tempo = number(SyncField::Tempo);
        state.beatsInBar = number(SyncField::BeatsInBar);
        state.beatUnit = number(SyncField::BeatUnit);
        state.barText = QString::number(number(SyncField::Bar));
        state.beatText = QString::number(number(SyncField::Beat));
        state.playing = number(SyncField::Running) != 0;
        state.msSinceBeat = number(SyncField::MsIntoBeat);
        state.lyric = lyric;
        // Each record becomes a server reply, and the replies are joined into one stream for a
        // single ProcessSync pass.
        replies += statusReply(state);
        for (int f = 0; f < SyncFieldCount; ++f)
            expected.append(fields[at + f]);
        // The third-last and second-last fields of the record just appended are Running and
        // MsIntoBeat. Running becomes 1 or 0, and when not running the time into the beat becomes
        // NotRunningMsIntoBeat, as the server writes them.
        expected[expected.size() - 3].number = state.playing ? 1 : 0;
        if (!state.playing) expected[expected.size() - 2].number = NotRunningMsIntoBeat;
    }
    const SyncReading back = ProcessSync(replies);
    if (back.error) return "a reply built from what was read fails: " + text(*back.error);
    // Comparing the whole field lists also checks the record count, the order and every lyric.
    if (back.fields != expected) return "the values changed on the way back";
    return std::nullopt;
}

namespace {

using RecordKey = std::tuple<quint32, int, quint32, int>;

// Sorted tuples of time, kind, value and channel, so two record lists compare equal when they hold
// the same records, whatever their order within a time.
std::vector<RecordKey> keysOf(const std::vector<NoteRecord>& records)
{
    std::vector<RecordKey> keys;
    for (const NoteRecord& r : records)
        keys.emplace_back(r.time, int(r.kind), r.value, int(r.channel));
    std::sort(keys.begin(), keys.end());
    return keys;
}

Violation checkPhrase(const QString& phrase, const PhraseDefaults& defaults)
{
    const Phrase parsed = parsePlayString(phrase, defaults);
    const std::vector<NoteRecord>& records = parsed.records;
    // For each key, a queue of note-on times; a note-off removes the oldest one, so overlapping
    // notes of one key pair first in, first out.
    std::map<std::pair<int, quint32>, std::vector<quint32>> sounding; // on times per key
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NoteRecord& r = records[i];
        if (i > 0) {
            const NoteRecord& p = records[i - 1];
            if (r.time < p.time) return "records out of time order";
            // Within one time, program changes must all come before any other record.
            if (r.time == p.time && r.kind == EventKind::ProgramChange &&
                p.kind != EventKind::ProgramChange)
                return "a program change after a note at the same time";
        }
        if (r.channel > 15) return "a channel past 16";
        if (r.value > 174) return "a value past the instruments";
        switch (r.kind) {
        case EventKind::ProgramChange:
            break;
        case EventKind::NoteOn:
            sounding[{r.channel, r.value}].push_back(r.time);
            break;
        case EventKind::NoteOff: {
            auto& on = sounding[{r.channel, r.value}];
            if (on.empty()) return "a note ends that never began";
            on.erase(on.begin());
            break;
        }
        default:
            return "a record of a kind a phrase never gives";
        }
    }
    // Every note-on must have met its note-off.
    for (const auto& [key, on] : sounding) {
        if (!on.empty()) return "a note that never ends";
    }

    GeneratorSettings settings;
    settings.instrument = defaults.instrument;
    settings.channel = defaults.channel;
    // The stream buffer built with these defaults must hold at least as many events as there are
    // records; it may hold more.
    const auto buffer = buildStreamBuffer(settings, records, parsed.chord);
    if (!records.empty() && buffer.size() < records.size()) return "the buffer lost records";

    // Written back as plain items "gap;Nnote;length", a melodic phrase without
    // instrument changes plays the same notes.
    const bool melodic = defaults.instrument < 128 && defaults.channel != 9;
    const bool plain = std::none_of(records.begin(), records.end(), [](const NoteRecord& r) {
        return r.kind == EventKind::ProgramChange;
    });
    // Only melodic phrases without program changes get the rewrite check; every record here is a
    // note-on or note-off.
    if (!melodic || !plain) return std::nullopt;
    std::map<std::pair<int, quint32>, std::vector<quint32>> open;
    std::vector<std::pair<quint32, quint32>> notes; // on time, then value
    std::vector<quint32> lengths;
    for (const NoteRecord& r : records) {
        if (r.kind == EventKind::NoteOn) {
            // The open queues hold indexes into notes. Each note-off closes the oldest open note
            // of its key and stores off time minus on time as its length; the first pass ensures
            // that such a note exists.
            open[{r.channel, r.value}].push_back(quint32(notes.size()));
            notes.emplace_back(r.time, r.value);
            lengths.push_back(0);
        } else {
            auto& waiting = open[{r.channel, r.value}];
            lengths[waiting.front()] = r.time - notes[waiting.front()].first;
            waiting.erase(waiting.begin());
        }
    }
    QString written;
    quint32 previous = 0;
    // Each gap is measured from the previous note's start. For example, value 60 at times 0 and
    // 96, each lasting 48, is written as "0;N60;48,96;N60;48,".
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (lengths[i] == 0) return std::nullopt; // 0 means "the last length", not none
        written += QStringLiteral("%1;N%2;%3,")
                       .arg(notes[i].first - previous)
                       .arg(notes[i].second)
                       .arg(lengths[i]);
        previous = notes[i].first;
    }
    // The written phrase is parsed with the same defaults and must give the same record set.
    if (keysOf(parsePlayString(written, defaults).records) != keysOf(records))
        return "written back as plain items, the phrase plays other notes";
    return std::nullopt;
}

} // namespace

Violation checkPlayString(QByteArrayView bytes)
{
    // The bytes are taken as UTF-8, so arbitrary input becomes some phrase text.
    const QString phrase = QString::fromUtf8(bytes);
    // The fields are octave, duration, instrument and channel, in the order the report below
    // prints them.
    const PhraseDefaults cases[] = {
        {4, 50, 0, 0},             // a piano on the first channel
        {5, 0, 130, 0},            // a percussion sound, no default length
        {4, 50, 0, 9},             // the percussion channel
        {10, 0xFFFFFFFFu, 127, 3}, // the longest default length
    };
    for (const PhraseDefaults& d : cases) {
        // Stops at the first set of defaults that breaks a property, adding those defaults to the
        // message.
        if (auto violation = checkPhrase(phrase, d)) {
            return *violation + " (octave " + std::to_string(d.octave) + ", duration " +
                   std::to_string(d.duration) + ", instrument " + std::to_string(d.instrument) +
                   ", channel " + std::to_string(d.channel) + ")";
        }
    }
    return std::nullopt;
}

Violation runCheck(Target target, QByteArrayView input, const QString& scratch)
{
    // These two targets read the bytes directly and need no file.
    switch (target) {
    case Target::SyncClient:
        return checkSyncPiece(input);
    case Target::PlayString:
        return checkPlayString(input);
    default:
        break;
    }
    const QString path = scratch + QStringLiteral("/input");
    {
        // Truncating keeps no tail of an earlier, longer input, and the file closes at the end of
        // the block before any reader opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input.data(), input.size()) != input.size())
            return "cannot write the input to " + text(path);
    }
    switch (target) {
    case Target::SongPlayback:
        return checkSongPlayback(path, scratch);
    case Target::SongEditor:
        return checkSongEditor(path, scratch);
    case Target::Playlist:
        return checkPlaylist(path, scratch);
    case Target::Settings:
        return checkSettings(path, scratch);
    // Any other target yields no violation.
    default:
        return std::nullopt;
    }
}

} // namespace velmora::fuzz
