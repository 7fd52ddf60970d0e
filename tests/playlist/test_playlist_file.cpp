// Playlist files: the written form byte for byte, the reader's tolerance, and
// files that must not cost the user the list.

#include "PlaylistFile.h"
#include "PlaylistRig.h"
#include "SongFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Reads a hand-made file from the test data folder; a missing fixture fails the test and gives
// empty bytes, so the comparison that uses it fails too.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

// A missing or unopenable file also gives empty bytes, so before-and-after comparisons hold for
// the missing and pipe cases as well.
QByteArray contentsOf(const QString& path)
{
    if (!QFileInfo(path).isFile()) return {}; // a pipe would wait for a writer
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure, not just a failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

// UTF-16 little-endian with a byte order mark, so the reader is shown to handle an encoding other
// than UTF-8.
QByteArray utf16(const QString& text)
{
    QStringEncoder encode(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encode(text);
}

// The three rows of tests/playlist/data/three_songs.xmp.
const QList<PlaylistEntry> ThreeSongs = {
    {"Evening Waltz", "/home/ana/Songs/Evening Waltz.xms"},
    {"R&B \"live\" '06", "/home/ana/Songs/R&B <live>.xms"},
    {QString::fromUtf8("Caf\u00e9 \U0001F3B5"),
     QString::fromUtf8("/home/ana/Songs/Caf\u00e9 \U0001F3B5.xms")},
};

TEST(PlaylistDisplayName, IsTheFileNameBeforeItsFirstDot)
{
    // Only the last path part counts: "/home/my.folder/song.xms" gives "song". A name starting
    // with a dot, a name without any dot and an empty path each give an empty display name.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ana/my.song.xms", "my"},
        {"my.song.xms", "my"},
        {"/home/ana/readme", ""},
        {"/home/my.folder/song.xms", "song"},
        {"/home/ana/.hidden.xms", ""},
        {"/home/ana/Evening Waltz.xms", "Evening Waltz"},
        {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(displayNameOf(path), QString::fromLatin1(name)) << path;
}

// --- the written form ------------------------------------------------------------

TEST(PlaylistFileFormat, WritesExactlyTheHandMadeFixtures)
{
    QTemporaryDir dir;
    // The empty list has a fixed written form too, checked against its own fixture.
    const std::pair<const char*, QList<PlaylistEntry>> cases[] = {
        {"three_songs.xmp", ThreeSongs},
        {"empty.xmp", {}},
    };
    for (const auto& [name, entries] : cases) {
        SCOPED_TRACE(name);
        const QByteArray expected = fixture(name);
        EXPECT_EQ(encodePlaylistFile(entries), expected);

        // Builds the same rows through the panel's commands: add each file, then rename the new
        // last row so its caption is the entry's name and not the one derived from the path.
        PlaylistRig rig;
        for (const PlaylistEntry& e : entries) {
            rig.model.AddLabelClick({e.fileName});
            QString caption = e.displayName;
            rig.model.PlayListEdited(rig.model.rowCount() - 1, caption);
        }
        const QString path = dir.filePath(QLatin1String(name));
        // Saving through the model must give the same bytes as encodePlaylistFile and the fixture.
        ASSERT_EQ(rig.model.SavePlayList(path), std::nullopt);
        EXPECT_EQ(contentsOf(path), expected);

        // and reads back the same rows, unmarked and unselected
        PlaylistRig reader;
        // A stale row before loading shows that the load replaces the rows instead of appending to
        // them.
        reader.model.AddLabelClick({"/old/row.xms"});
        ASSERT_EQ(reader.model.LoadPlayList(QStringLiteral(VELMORA_TEST_DATA "/") + name),
                  std::nullopt);
        EXPECT_EQ(reader.model.entries(), entries);
        for (const PlaylistRow& r : reader.model.rows())
            EXPECT_FALSE(r.playing || r.selected);
    }
}

TEST(PlaylistFileFormat, AwkwardNamesComeBackUnchanged)
{
    // XML specials, an already-escaped "&amp;", accented and non-Latin letters, characters outside
    // the Basic Multilingual Plane, blank-only and empty values, and backslashes. Tab, newline and
    // carriage return can only survive if they are written as character references, since an XML
    // parser otherwise turns them into spaces inside attributes.
    const QList<PlaylistEntry> entries = {
        {"&amp; < > \" ' &", "/a&b/<c>/\"d\"/'e'.xms"},
        {QString::fromUtf8("Ça va — Größe ñ"), QString::fromUtf8("/músic/Ça va.xms")},
        {QString::fromUtf8("\U0001D11E clef \U0001F941"), QString::fromUtf8("/m/\U0001D11E.xms")},
        {"tab\there\nline\r", "/m/with  two  blanks .xms"},
        {"   ", ""},
        {"", "C:\\Songs\\Windows.xms"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("awkward.xmp");
    ASSERT_EQ(writePlaylistFile(path, entries), std::nullopt);
    const PlaylistReadResult read = readPlaylistFile(path);
    EXPECT_EQ(read.status, PlaylistReadStatus::Complete);
    EXPECT_EQ(read.entries, entries);
}

// --- the reader's tolerance ------------------------------------------------------

TEST(PlaylistFileReader, ReadsOnlyTheRootsSongElements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("foreign.xmp");
    // Any root name is accepted. Only its direct children named exactly "Song" count; a lower-case
    // name, a nested element, a prefixed name and CDATA text give no rows, while extra attributes,
    // attribute order and content inside a Song are ignored.
    writeBytes(path, utf16(R"(<?xml version="1.0" encoding="UTF-16"?>
<!-- written by hand -->
<Some_Other_Root version="2">
  loose text
  <!-- a comment -->
  <Song Display_Name="one" Extra="ignored" File_Name="/s/one.xms"/>
  <song Display_Name="lower case" File_Name="/s/no.xms"></song>
  <Folder><Song Display_Name="nested" File_Name="/s/nested.xms"></Song></Folder>
  <?processing instruction?>
  <Song File_Name="/s/two.xms" Display_Name="two">text inside<Child/></Song>
  <x:Song File_Name="/s/prefixed.xms" Display_Name="prefixed"></x:Song>
  <![CDATA[<Song File_Name="/s/cdata.xms" Display_Name="cdata"></Song>]]>
</Some_Other_Root>
)"));

    const PlaylistReadResult read = readPlaylistFile(path);

    EXPECT_EQ(read.status, PlaylistReadStatus::Complete) << read.error.toStdString();
    EXPECT_EQ(read.entries, (QList<PlaylistEntry>{{"one", "/s/one.xms"}, {"two", "/s/two.xms"}}));
}

TEST(PlaylistFileReader, ASongWithoutAnAttributeEndsTheLoadThere)
{
    const std::pair<const char*, const char*> faulty[] = {
        {"without Display_Name", R"(<Song File_Name="/s/bad.xms"></Song>)"},
        {"without File_Name", R"(<Song Display_Name="bad"></Song>)"},
        {"without both", R"(<Song></Song>)"},
    };
    for (const auto& [name, element] : faulty) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("faulty.xmp");
        // The faulty element sits between songs 2 and 3, so the test shows where reading stops.
        writeBytes(path, utf16(QStringLiteral("<Velmora_PlayList>"
                                              "<Song File_Name=\"/s/1.xms\" Display_Name=\"1\"/>"
                                              "<Song File_Name=\"/s/2.xms\" Display_Name=\"2\"/>"
                                              "%1"
                                              "<Song File_Name=\"/s/3.xms\" Display_Name=\"3\"/>"
                                              "</Velmora_PlayList>")
                                   .arg(QLatin1String(element))));
        PlaylistRig rig;
        rig.model.AddLabelClick({"/old/a.xms", "/old/b.xms", "/old/c.xms"});
        // Made after the old rows are added, so the mirror starts equal to the model and must
        // follow the load only through the signals.
        RowMirror mirror(rig.model);

        const auto error = rig.model.LoadPlayList(path);

        EXPECT_EQ(error, missingAttributeMessage(false));
        // The old rows are replaced, the two songs before the faulty one are kept, and song 3
        // after it is dropped.
        EXPECT_EQ(rig.model.entries(),
                  (QList<PlaylistEntry>{{"1", "/s/1.xms"}, {"2", "/s/2.xms"}}));
        EXPECT_TRUE(mirror.matchesModel());
    }
}

// --- files that cannot be read at all --------------------------------------------------

struct UnreadableCase
{
    const char* name;
    // Creates whatever should be at the path; it may create nothing at all.
    std::function<void(const QString& path)> make;
    // Text the error must contain; the path must appear in it as well.
    const char* messagePart;
};

TEST(PlaylistFileReader, AFileThatCannotBeReadKeepsTheRows)
{
    // Wraps a fixed text in a maker that writes it to the given path.
    const auto text = [](const char* xml) {
        return [xml](const QString& path) { writeBytes(path, QByteArray(xml)); };
    };
    const UnreadableCase cases[] = {
        {"missing", [](const QString&) {}, "Cannot open"},
        {"empty", text(""), "is empty"},
        {"not XML", text("just some words"), "could not be read as XML"},
        {"binary", text("\x01\x02\xff\xfe\x00\x13"), "could not be read as XML"},
        {"declaration only", text("<?xml version=\"1.0\"?>\n"), "could not be read as XML"},
        {"truncated",
         text("<Velmora_PlayList><Song File_Name=\"/s/1.xms\" Display_Name=\"1\"></Song><So"),
         "could not be read as XML"},
        {"two roots", text("<a></a><b></b>"), "could not be read as XML"},
        {"entity expansion",
         text("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
              "<l><Song File_Name=\"&c;\" Display_Name=\"&c;\"></Song></l>"),
         "document type declaration"},
        {"external DTD",
         text("<!DOCTYPE l SYSTEM \"file:///etc/passwd\"><l><Song File_Name=\"x\" "
              "Display_Name=\"y\"/></l>"),
         "document type declaration"},
        {"deep nesting",
         [](const QString& path) {
             // 200 nested elements inside the root, with no Song at all, so only the nesting can
             // be refused.
             writeBytes(path, "<l>" + QByteArray("<a>").repeated(200) +
                                  QByteArray("</a>").repeated(200) + "</l>");
         },
         "nested"},
        {"20 MB",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("<Velmora_PlayList>");
             // Resize grows the file to 20 MiB after only the opening tag is written, so the
             // expected error is about size, not about bad XML.
             ASSERT_TRUE(f.resize(20 * 1024 * 1024));
         },
         "too large"},
        {"one song with 370000 attributes",
         [](const QString& path) {
             // One Song element with 370000 extra attributes, far above the 32 named in the
             // expected message.
             QByteArray xml = "<Velmora_PlayList><Song File_Name=\"/s/1.xms\" Display_Name=\"1\"";
             for (int i = 0; i < 370000; ++i)
                 xml += " a" + QByteArray::number(i) + "=\"0\"";
             writeBytes(path, xml + "></Song></Velmora_PlayList>");
         },
         "an element with more than 32 attributes"},
        {"a song for each of 65536 elements",
         [](const QString& path) {
             // The root plus 65536 Song elements makes 65537 elements, one more than the 65536 in
             // the expected message.
             writeBytes(path, "<l>" +
                                  QByteArray("<Song File_Name=\"f\" Display_Name=\"d\"></Song>")
                                      .repeated(65536) +
                                  "</l>");
         },
         "more than 65536 elements"},
        {"a pipe",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
         },
         "it is a pipe, not an ordinary file"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xmp");
        c.make(path);
        // Kept to show that the failed load leaves the file as it was; a pipe or a missing file
        // gives empty bytes on both sides.
        const QByteArray before = contentsOf(path);

        SongFolder folder;
        PlaylistRig rig;
        // Real song files so that playRow actually starts row 1; playRow clears the selection, and
        // rows 0 and 2 are then selected. The snapshot checks that marks and selection both
        // survive the failed load.
        rig.model.AddLabelClick(folder.songs({"a", "b", "c"}));
        rig.playRow(1);
        rig.model.setSelection({0, 2});
        const QList<PlaylistRow> rows = rig.model.rows();
        QSignalSpy reset(&rig.model, &PlaylistModel::rowsReset);

        const auto error = rig.model.LoadPlayList(path);

        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(c.messagePart))) << error->toStdString();
        EXPECT_TRUE(error->contains(path)) << error->toStdString();
        EXPECT_EQ(rig.model.rows(), rows);
        // A failed load emits no rowsReset, so a list widget following the signals keeps its rows.
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(contentsOf(path), before);
    }
}

TEST(PlaylistFileWriter, AFailedSaveIsReportedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("a_file");
    writeBytes(blocker, "not a folder");
    PlaylistRig rig;
    rig.model.AddLabelClick({"/s/a.xms"});
    const QList<PlaylistRow> rows = rig.model.rows();

    // The folder itself cannot be written as a file, and a path below an ordinary file has no
    // folder to go in; each error must name the path it was given.
    for (const QString& path : {dir.path(), blocker + "/list.xmp"}) {
        const auto error = rig.model.SavePlayList(path);
        ASSERT_TRUE(error.has_value()) << path.toStdString();
        EXPECT_TRUE(error->contains(path)) << error->toStdString();
        EXPECT_EQ(rig.model.rows(), rows);
    }
    // The failed save left the file in the way untouched.
    EXPECT_EQ(contentsOf(blocker), "not a folder");
}

} // namespace
