/*
 * Tests the song readers and writers on real files in a temporary folder. readSongForPlayback
 * fills a TSong and SongProperties, and readSongForEditor yields display rows; writeSongFile and
 * writeEditorSongFile write UTF-16 files with a byte-order mark. Each test writes or reads a file
 * and compares the result with a fixture, a traced schedule or an exact error message. The
 * playback cases show a failed read leaving the caller's song and properties as they were, and for
 * broken files both readers give the same message.
 */
#include "SongFile.h"
#include "SongRig.h"
#include "XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Gives an empty array when the file cannot be opened, which WaltzIsWrittenByteForByte checks
// before comparing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Sets only the position and the raw Type and Value texts. Kind keeps TLine's default, which must
// compare equal to what the reader makes of an unknown Type.
TLine noEffect(int bar, int beat, const QString& type, const QString& value)
{
    TLine l;
    l.Bar = bar;
    l.Beat = beat;
    l.RawType = type;
    l.RawValue = value;
    return l;
}

// The schedule behind the fixture waltz.xms; the editor shows its instrument 149 as "Cowbell".
const TSong Waltz = {signature(0, 1, 3, 4), tempo(0, 1, 90), lyric(1, 1, "First line"),
                     instrument(3, 1, 149)};
// Title, artist and author in that order, as the other positional SongProperties here use them.
const SongProperties WaltzProperties{"Waltz", "", ""};

class SongFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Every call with the same name overwrites the file the previous case left there.
    QString fileWith(const QString& name, const QByteArray& bytes) const
    {
        writeBytes(path(name), bytes);
        return path(name);
    }
};

} // namespace

TEST_F(SongFileTest, WaltzIsWrittenByteForByte)
{
    // Read raw, so the comparison covers every byte, byte-order mark and line ends included.
    const QByteArray fixture = readAll(VELMORA_TEST_DATA "/waltz.xms");
    ASSERT_FALSE(fixture.isEmpty());
    EXPECT_EQ(encodeSongFile(WaltzProperties, Waltz), fixture);

    const QString out = path("Waltz.xms");
    // Writing to disk must give the same bytes as encoding in memory.
    EXPECT_EQ(writeSongFile(out, WaltzProperties, Waltz), std::nullopt);
    EXPECT_EQ(readAll(out), fixture);
}

TEST_F(SongFileTest, WaltzReadsBackInBothReaders)
{
    TSong song;
    // Starting from non-empty values shows that a successful read replaces every field, even with
    // empty strings.
    SongProperties props{"old", "old", "old"};
    ASSERT_EQ(readSongForPlayback(VELMORA_TEST_DATA "/waltz.xms", song, props), std::nullopt);
    EXPECT_EQ(song, Waltz);
    EXPECT_EQ(props, WaltzProperties);

    const EditorSong editor = readSongForEditor(VELMORA_TEST_DATA "/waltz.xms");
    ASSERT_TRUE(editor.ok()) << editor.Error.toStdString();
    EXPECT_EQ(editor.Properties.Title, "Waltz");
    EXPECT_EQ(editor.Properties.Artist, "");
    // Each row holds the position as "bar.beat", the Type with underscores shown as spaces, and
    // the Value as text, with an instrument code shown by its name.
    const QList<EditorRow> rows = {{"0.1", "Time Signature", "3/4"},
                                   {"0.1", "Change Tempo", "90"},
                                   {"1.1", "Display Lyrics", "First line"},
                                   {"3.1", "Change Instrument", "Cowbell"}};
    EXPECT_EQ(editor.Rows, rows);

    // What the editor reads, the editor writes back to the same bytes.
    const QString out = path("again.xms");
    // From the rows alone, with no TSong, the editor writer must reproduce the fixture's bytes.
    ASSERT_EQ(writeEditorSongFile(out, WaltzProperties, rows), std::nullopt);
    EXPECT_EQ(readAll(out), readAll(VELMORA_TEST_DATA "/waltz.xms"));
}

TEST_F(SongFileTest, TextsSurviveWriteAndReadUnchanged)
{
    // The texts cover markup and quote characters inside attribute values, characters outside the
    // BMP stored as surrogate pairs, line breaks and tabs, blanks at both ends, and text that
    // looks already escaped and must not be unescaped.
    const QString texts[] = {
        "",
        "Rock & Roll",
        "<b>not bold</b>",
        R"(say "hi" & 'bye')",
        "Caf\u00e9 cr\u00e8me \u00fcber \u00c5ngstr\u00f6m",
        QString::fromUtf8("Notes \xF0\x9D\x84\x9E and \xF0\x9F\x8E\xB5 outside the BMP"),
        "two\nlines\tand\r\nbreaks",
        "  leading and trailing blanks  ",
        "]]> &amp; &#10; literally",
    };
    for (const QString& text : texts) {
        const SongProperties props{text, text + "!", "by " + text};
        // A negative bar is written and read back like any other position.
        const TSong song = {lyric(0, 1, text), lyric(-1, 1, text)};
        const QString out = path("round.xms");
        ASSERT_EQ(writeSongFile(out, props, song), std::nullopt);

        TSong back;
        SongProperties backProps;
        ASSERT_EQ(readSongForPlayback(out, back, backProps), std::nullopt) << text.toStdString();
        EXPECT_EQ(back, song) << text.toStdString();
        EXPECT_EQ(backProps, props) << text.toStdString();

        const EditorSong editor = readSongForEditor(out);
        ASSERT_TRUE(editor.ok());
        EXPECT_EQ(editor.Properties.Title, text);
        // value(0) gives a default row on an empty list, so a missing row fails the comparison
        // instead of crashing.
        EXPECT_EQ(editor.Rows.value(0).Value, text);
    }
}

TEST_F(SongFileTest, CharactersXmlCannotCarryAreReplacedOrDroppedSoTheFileStaysReadable)
{
    // Half a surrogate pair becomes U+FFFD, as the readers read one; control
    // characters and U+FFFF cannot be written at all.
    const QString text = QString("a") + QChar(0x01) + "b" + QChar(0xD800) + "c" + QChar(0xFFFF);
    // Traced: "a", U+0001, "b", U+D800, "c", U+FFFF loses U+0001 and U+FFFF and turns U+D800 into
    // U+FFFD, leaving "ab", U+FFFD, "c".
    const QString written = QString("ab") + QChar(0xFFFD) + "c";
    const QString out = path("odd.xms");
    // The writer cleans the text instead of refusing the save.
    ASSERT_EQ(writeSongFile(out, {text, "", ""}, {lyric(0, 1, text)}), std::nullopt);
    TSong back;
    SongProperties props;
    ASSERT_EQ(readSongForPlayback(out, back, props), std::nullopt);
    EXPECT_EQ(props.Title, written);
    EXPECT_EQ(back.at(0).Lyric, written);
}

TEST_F(SongFileTest, InstructionsWithoutEffectAreWrittenBackAsTheyWereRead)
{
    // The five instructions are an unknown Type, one with neither Type nor Value, an unknown
    // instrument name, an empty name, and a known name in other case with a trailing blank.
    const QString xml = songXml(
        R"(<Instruction bar="1" beat="2" Type="Fade_Out" Value="slow"></Instruction>)"
        R"(<Instruction bar="2" beat="1"></Instruction>)"
        R"(<Instruction bar="3" beat="1" Type="Change_Instrument" Value="Vibraslap"></Instruction>)"
        R"(<Instruction bar="4" beat="1" Type="Change_Instrument" Value=""></Instruction>)"
        R"(<Instruction bar="5" beat="1" Type="Change_Instrument" Value="vibraslap "></Instruction>)");
    TSong song;
    SongProperties props;
    ASSERT_EQ(readSongForPlayback(fileWith("in.xms", utf16File(xml)), song, props), std::nullopt);
    // All five are kept, in file order, so unknown instructions are not dropped.
    ASSERT_EQ(song.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(song[i].Kind, LineKind::NoEffect) << i;
    EXPECT_EQ(song[4].Kind, LineKind::ChangeInstrument);
    // Names match without regard to case but not to blanks: "Vibraslap" with no trailing blank
    // plays as nothing, while "vibraslap " finds code 151.
    EXPECT_EQ(song[4].InstrumentCode, 151);

    const QString out = path("out.xms");
    // Lines without effect carry their raw Type and Value, so they are written back as they were
    // read.
    ASSERT_EQ(writeSongFile(out, props, song), std::nullopt);
    TSong back;
    // props is reused here; only the schedule is compared.
    ASSERT_EQ(readSongForPlayback(out, back, props), std::nullopt);
    EXPECT_EQ(back, song);
    // The table's own spelling, trailing blank included, is what goes back.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(readAll(out).constData() + 2))
                    .contains(R"(Value="Vibraslap "></Instruction>)"));
}

// What the playback reader makes of files that bend the format.
TEST_F(SongFileTest, PlaybackReaderTolerances)
{
    // The properties element songXml puts in by default, used here to build documents with other
    // roots.
    const QString properties =
        R"(<Song_Properties Title="T" Artist="A" Author="U"></Song_Properties>)";
    struct Case
    {
        const char* name;
        QString xml;
        QString error; // empty: the load succeeds
        TSong song = {};
        SongProperties props = {};
    };
    // previous stands for what the song loaded before left. read is what the default properties
    // element holds.
    const SongProperties previous{"prev title", "prev artist", "prev author"};
    const SongProperties read{"T", "A", "U"};
    // A time signature splits at its first slash and both halves must be integers. "34" leaves an
    // empty second half, hence the message naming '', and "6/8/2" leaves "8/2". "03/4" reads as 3
    // over 4. Properties change only when a Song_Properties element exists, the last one winning,
    // and its Artist attribute is required.
    const Case cases[] = {
        {"root of another name",
         R"(<?xml version="1.0"?><Playlist>)" + properties +
             R"(<Instruction bar="2" beat="3" Type="Change_Tempo" Value="100"></Instruction></Playlist>)",
         "",
         {tempo(2, 3, 100)},
         read},
        {"other children, text and comments ignored",
         songXml(
             R"(text<Note a="1"></Note><!-- c --><Instruction bar="0" beat="1" Type="Display_Lyrics" Value="x"><Extra/></Instruction>)"),
         "",
         {lyric(0, 1, "x")},
         read},
        {"no Song_Properties keeps the previous song's", songXml("", ""), "", {}, previous},
        {"several Song_Properties: the last wins",
         songXml(R"(<Song_Properties Title="2" Artist="3" Author="4"></Song_Properties>)"),
         "",
         {},
         {"2", "3", "4"}},
        {"Artist missing",
         songXml("", R"(<Song_Properties Title="T" Author="U"></Song_Properties>)"),
         "Could not convert variant of type (Null) into type (String)",
         {},
         {}},
        {"bar not a number",
         songXml(
             R"(<Instruction bar="one" beat="1" Type="Change_Tempo" Value="90"></Instruction>)"),
         "'one' is not a valid integer value",
         {},
         {}},
        {"beat missing",
         songXml(R"(<Instruction bar="1" Type="Change_Tempo" Value="90"></Instruction>)"),
         "Could not convert variant of type (Null) into type (Integer)",
         {},
         {}},
        {"tempo with a fraction",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90.5"></Instruction>)"),
         "'90.5' is not a valid integer value",
         {},
         {}},
        {"tempo missing",
         songXml(R"(<Instruction bar="0" beat="1" Type="Change_Tempo"></Instruction>)"),
         "Could not convert variant of type (Null) into type (Integer)",
         {},
         {}},
        {"time signature without slash",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Time_Signature" Value="34"></Instruction>)"),
         "'' is not a valid integer value",
         {},
         {}},
        {"time signature split at the first slash",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Time_Signature" Value="6/8/2"></Instruction>)"),
         "'8/2' is not a valid integer value",
         {},
         {}},
        {"time signature 03/4",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Time_Signature" Value="03/4"></Instruction>)"),
         "",
         {signature(0, 1, 3, 4)},
         read},
        {"lyric without Value",
         songXml(R"(<Instruction bar="0" beat="1" Type="Display_Lyrics"></Instruction>)"),
         "Could not convert variant of type (Null) into type (String)",
         {},
         {}},
        {"instrument name in any case",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Change_Instrument" Value="sIDE sTICK"></Instruction>)"),
         "",
         {instrument(0, 1, 130)},
         read},
        {"Type compared exactly",
         songXml(R"(<Instruction bar="0" beat="1" Type="change_tempo" Value="x"></Instruction>)"),
         "",
         {noEffect(0, 1, "change_tempo", "x")},
         read},
        {"negative and zero numbers are numbers",
         songXml(R"(<Instruction bar="-1" beat="0" Type="Change_Tempo" Value="-5"></Instruction>)"),
         "",
         {tempo(-1, 0, -5)},
         read},
        {"a number beyond 32 bits",
         songXml(
             R"(<Instruction bar="4294967296" beat="1" Type="Change_Tempo" Value="1"></Instruction>)"),
         "'4294967296' is not a valid integer value",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting non-empty shows that a failed read keeps the song, and that a successful one
        // replaces it instead of appending to it.
        TSong song = {lyric(9, 9, "previous song")};
        const TSong before = song;
        SongProperties props = previous;
        const auto error = readSongForPlayback(fileWith("case.xms", utf16File(c.xml)), song, props);
        if (!c.error.isEmpty()) {
            // value_or makes a missing error show up as a readable mismatch.
            EXPECT_EQ(error.value_or("(no error)"), c.error);
            EXPECT_EQ(song, before);
            EXPECT_EQ(props, previous);
            continue;
        }
        // The dereference in the message only runs when the assertion fails, that is, when an
        // error is present.
        ASSERT_EQ(error, std::nullopt) << error->toStdString();
        EXPECT_EQ(song, c.song);
        EXPECT_EQ(props, c.props);
    }
}

TEST_F(SongFileTest, EditorReaderTolerances)
{
    struct Case
    {
        const char* name;
        QString xml;
        QString error;
        QList<EditorRow> rows;
        // nullopt when no properties were read or the Artist attribute was absent.
        std::optional<QString> artist;
    };
    // Unlike playback, the editor takes the first Song_Properties wherever it stands, fails
    // without one, does not check Value, and keeps the rows read before a bad instruction. A Type
    // it does not know keeps its raw spelling as a fourth field of the row.
    const Case cases[] = {
        {"no Song_Properties fails before any row",
         songXml(R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)",
                 ""),
         "has no Song_Properties",
         {},
         std::nullopt},
        {"Artist missing is allowed",
         songXml(R"(<Instruction bar="2" beat="3" Type="Any_Thing_Here" Value="v"></Instruction>)",
                 R"(<Song_Properties Title="T" Author="U"></Song_Properties>)"),
         "",
         {{"2.3", "Any Thing Here", "v", "Any_Thing_Here"}},
         std::nullopt},
        {"the first Song_Properties is used, wherever it stands",
         songXml(R"(<Instruction bar="1" beat="1" Type="Display_Lyrics" Value=""></Instruction>)"
                 R"(<Song_Properties Title="2" Artist="second" Author="4"></Song_Properties>)",
                 R"(<Song_Properties Title="1" Artist="first" Author="3"></Song_Properties>)"),
         "",
         {{"1.1", "Display Lyrics", ""}},
         "first"},
        {"Type missing stops with the rows read so far",
         songXml(R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)"
                 R"(<Instruction bar="1" beat="1" Value="x"></Instruction>)"
                 R"(<Instruction bar="2" beat="1" Type="Change_Tempo" Value="90"></Instruction>)"),
         "Could not convert variant of type (Null) into type (String)",
         {{"0.1", "Change Tempo", "90"}},
         "A"},
        {"beat not a number",
         songXml(
             R"(<Instruction bar="0" beat="1.5" Type="Change_Tempo" Value="90"></Instruction>)"),
         "'1.5' is not a valid integer value",
         {},
         "A"},
        {"Value not checked",
         songXml(
             R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="fast"></Instruction>)"),
         "",
         {{"0.1", "Change Tempo", "fast"}},
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorSong song = readSongForEditor(fileWith("case.xms", utf16File(c.xml)));
        if (c.error.isEmpty())
            EXPECT_TRUE(song.ok()) << song.Error.toStdString();
        else
            EXPECT_TRUE(song.Error.contains(c.error)) << song.Error.toStdString();
        // Rows are compared on failure too, to check exactly which rows were kept before the
        // error.
        EXPECT_EQ(song.Rows, c.rows);
        EXPECT_EQ(song.Properties.Artist, c.artist);
    }
}

TEST_F(SongFileTest, EditorWriterWritesTextsAsTheyStand)
{
    // A non-canonical time signature, a Type text the editor has no spelling for, and an empty
    // instrument name.
    const QList<EditorRow> rows = {{"0.1", "Time Signature", "03/4"},
                                   {"2.3", "Something Else", "kept"},
                                   {"4.1", "Change Instrument", ""}};
    const QString out = path("editor.xms");
    ASSERT_EQ(writeEditorSongFile(out, {"t", "a", "u"}, rows), std::nullopt);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(readAll(out).constData() + 2));
    EXPECT_TRUE(
        text.contains(R"(<Instruction bar="0" beat="1" Type="Time_Signature" Value="03/4">)"));
    // A Type text with no known spelling is written with no Type attribute at all.
    EXPECT_TRUE(text.contains(R"(<Instruction bar="2" beat="3" Value="kept"></Instruction>)"));

    // Playback reads 03/4 as three quarters and writes it back as 3/4; the row
    // without Type plays as nothing; the empty instrument name keeps the sound.
    TSong song;
    SongProperties props;
    ASSERT_EQ(readSongForPlayback(out, song, props), std::nullopt);
    ASSERT_EQ(song.size(), 3u);
    // The leading zero is lost here, so after a playback round trip the file holds 3/4.
    EXPECT_EQ(song[0], signature(0, 1, 3, 4));
    // The row without Type plays as nothing.
    EXPECT_EQ(song[1].Kind, LineKind::NoEffect);
    // The empty instrument name also plays as nothing, so the sound stays as it was.
    EXPECT_EQ(song[2].Kind, LineKind::NoEffect);
    const QString again = path("again.xms");
    ASSERT_EQ(writeSongFile(again, props, song), std::nullopt);
    EXPECT_TRUE(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(readAll(again).constData() + 2))
            .contains(R"(Value="3/4")"));

    // The editor cannot read back a row it wrote without Type.
    EXPECT_FALSE(readSongForEditor(out).ok());
}

// Files that are not songs at all: one error, and nothing read.
TEST_F(SongFileTest, BrokenAndHostileFilesAreRefusedWhole)
{
    const QByteArray waltz = readAll(VELMORA_TEST_DATA "/waltz.xms");
    QByteArray binary;
    // 4096 bytes from a fixed formula, the same on every run.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    // 200 nested elements, enough to trip the readers' nesting limit, whose message says "nested
    // more than".
    QByteArray deep = "<?xml version=\"1.0\"?><Velmora_Song>";
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    deep += "</Velmora_Song>";
    // This file and the next declare entities in a document type declaration. Both are refused for
    // having that declaration at all, and the message says so.
    const QByteArray bomb = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>
<Velmora_Song><Song_Properties Title="&lol3;" Artist="" Author=""></Song_Properties></Velmora_Song>)";
    const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE s [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<Velmora_Song><Song_Properties Title="&x;" Artist="" Author=""></Song_Properties></Velmora_Song>)";
    // With no declaration at all, an unknown entity is an ordinary XML error.
    const QByteArray undeclared =
        R"(<Velmora_Song><Song_Properties Title="&x;" Artist="" Author=""></Song_Properties></Velmora_Song>)";
    // A UTF-16 file that says it is UTF-8.
    const QByteArray wrongDeclaration = utf16File(
        R"(<?xml version="1.0" encoding="UTF-8"?><Velmora_Song><Song_Properties Title="T" Artist="" Author=""></Song_Properties></Velmora_Song>)");

    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* errorContains;
    };
    // UTF-16 files have an even size, so cutting 31 bytes leaves an odd count and splits the last
    // code unit. "only a declaration" has no root element.
    const Case cases[] = {
        {"empty", {}, "is empty"},
        {"truncated", waltz.left(waltz.size() / 2), "could not be read as XML"},
        {"truncated inside a character", waltz.left(waltz.size() - 31), "could not be read as XML"},
        {"binary", binary, "could not be read as XML"},
        {"two roots", utf16File(songXml("") + "<x></x>"), "could not be read as XML"},
        {"unclosed element", "<Velmora_Song><Song_Properties Title='a' Artist='' Author=''>",
         "could not be read as XML"},
        {"only a declaration", utf16File(R"(<?xml version="1.0" encoding="UTF-16"?>)"),
         "could not be read as XML"},
        {"entity bomb", bomb, "document type declaration"},
        {"external entity", external, "document type declaration"},
        {"undeclared entity", undeclared, "could not be read as XML"},
        {"deep nesting", deep, "nested more than"},
        {"UTF-16 declared as UTF-8", wrongDeclaration,
         "stored as UTF-16, but its declaration says UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith("bad.xms", c.bytes);
        // Started from the waltz, so any partial read would change them.
        TSong song = Waltz;
        SongProperties props = WaltzProperties;
        const auto error = readSongForPlayback(file, song, props);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(c.errorContains)) << error->toStdString();
        EXPECT_TRUE(error->contains(file)) << error->toStdString();
        EXPECT_EQ(song, Waltz);
        EXPECT_EQ(props, WaltzProperties);

        const EditorSong editor = readSongForEditor(file);
        // The editor reports the identical message and reads nothing else.
        EXPECT_EQ(editor.Error, *error);
        EXPECT_TRUE(editor.Rows.isEmpty());
        EXPECT_FALSE(editor.Properties.Title.has_value());
    }
}

TEST_F(SongFileTest, HugeFilesAndFoldersAreRefusedBeforeParsing)
{
    // A sparse file over the limit: refused by its size, nothing is parsed.
    const QString huge = path("huge.xms");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file to one byte over MaxXmlFileBytes without writing any content, so
        // only the size check can refuse it.
        ASSERT_TRUE(f.resize(MaxXmlFileBytes + 1));
    }
    TSong song;
    SongProperties props;
    const auto tooBig = readSongForPlayback(huge, song, props);
    ASSERT_TRUE(tooBig.has_value());
    EXPECT_TRUE(tooBig->contains("too large")) << tooBig->toStdString();

    // The temporary folder itself stands in the place of a song file.
    const auto folder = readSongForPlayback(dir.path(), song, props);
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->contains("it is a folder")) << folder->toStdString();
    // Only the presence of an error is checked for a missing file.
    EXPECT_TRUE(readSongForPlayback(path("missing.xms"), song, props).has_value());
}

TEST_F(SongFileTest, UnmarkedUtf8FilesAreReadToo)
{
    // No byte-order mark; é becomes two UTF-8 bytes.
    const QByteArray utf8 =
        QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<Velmora_Song><Song_Properties Title="Caf)" +
                QString(QChar(0xE9)) + R"(" Artist="" Author=""></Song_Properties></Velmora_Song>)")
            .toUtf8();
    TSong song;
    SongProperties props;
    ASSERT_EQ(readSongForPlayback(fileWith("u8.xms", utf8), song, props), std::nullopt);
    EXPECT_EQ(props.Title, "Caf\u00e9");
}

TEST_F(SongFileTest, AFailedSaveLeavesThePreviousFileIntact)
{
    const QString target = path("Waltz.xms");
    ASSERT_EQ(writeSongFile(target, WaltzProperties, Waltz), std::nullopt);
    const QByteArray before = readAll(target);

    // A file-size limit below the new song's size makes the write itself fail,
    // which works even where permissions do not stop the test (running as root).
    TSong big;
    for (int i = 0; i < 200; ++i)
        big.push_back(lyric(i, 1, QString(40, QChar('x'))));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With it ignored,
    // the write fails with EFBIG, whose text is "File too large".
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes holds the waltz, but 200 lyrics of 40 UTF-16 characters need 16000 bytes for
    // their text alone.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = writeSongFile(target, WaltzProperties, big);
    // Restored before any assertion, so a failing check cannot leave the limit or the handler in
    // place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error.has_value());
    // The system's own words for the failure, not "Unknown error".
    EXPECT_EQ(*error, QStringLiteral("Cannot write \"%1\": File too large").arg(target));
    EXPECT_EQ(readAll(target), before);
    // Hidden files are listed too, so no temporary file may remain beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Waltz.xms"});

    // A folder that does not exist: reported, nothing created.
    const auto noFolder = writeSongFile(path("no/such/folder/x.xms"), WaltzProperties, Waltz);
    ASSERT_TRUE(noFolder.has_value());
    // The message names the missing folder part of the path.
    EXPECT_TRUE(noFolder->contains("no/such/folder")) << noFolder->toStdString();
}

TEST_F(SongFileTest, EmptyRootStillHasStartAndEndTags)
{
    // Even with no elements, the start and end tags stand on their own lines, with \r\n after the
    // start tag and \n after the declaration and the end tag.
    const QByteArray bytes = encodeXmlDocument("Velmora_PlayList", {});
    EXPECT_EQ(bytes, utf16File("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                               "<Velmora_PlayList>\r\n</Velmora_PlayList>\n"));
}
