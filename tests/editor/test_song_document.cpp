/*
 * Tests SongDocument, the editor's model of one song: an instruction table, the song properties,
 * an undo stack and the file the song is bound to. Adds, deletes and position edits go through the
 * undo stack, whose clean state drives the modified flag and the " *" in the caption. Property
 * setters mark the song without adding an undo step. LoadSong and SaveSong return an optional
 * error message, and on failure they leave the rows, properties, binding and flag as they were.
 * The helpers build song files in the writers' exact UTF-16 layout, so saved bytes can be compared
 * with them.
 */
#include "SongDocument.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Returns empty bytes when the file cannot be opened, so a comparison with the expected contents
// fails instead of the test aborting.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The ASSERTs inside this void helper only return from the helper; the calling test goes on after
// a failed write.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A song file as the writers lay it out: declaration, root, and each child on
// its own line.
QByteArray songFile(const QStringList& children)
{
    // A bare LF follows the declaration and ends the file, while CRLF precedes each child and the
    // closing tag. The byte-for-byte tests rely on this exact mix.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Velmora_Song>");
    for (const QString& c : children)
        text += QStringLiteral("\r\n  ") + c;
    text += QStringLiteral("\r\n</Velmora_Song>\n");
    // Encodes as UTF-16 little endian with a byte order mark, matching the encoding the
    // declaration names.
    QStringEncoder encode(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encode(text);
}

// Flattens each row to "position instruction value", for example "2.1 Change Tempo 90".
QStringList rowTexts(const SongDocument& d)
{
    QStringList out;
    for (const EditorRow& r : d.table().rows())
        out << r.Position + " " + r.Instruction + " " + r.Value;
    return out;
}

// Each test gets a fresh temporary directory, removed with the fixture, and a fresh empty
// document.
class SongDocumentTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    SongDocument doc;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(SongDocumentTest, AddDeleteAndPositionEditsUndoAndRedo)
{
    // AddInstruction takes bar and beat as numbers and inserts in sorted order, so the tempo at
    // 2.1 ends up in the middle.
    doc.AddInstruction(2, 1, "Change Tempo", "90");
    doc.AddInstruction(0, 1, "Display Lyrics", "one");
    doc.AddInstruction(4, 1, "Display Lyrics", "two");
    const QStringList added{"0.1 Display Lyrics one", "2.1 Change Tempo 90",
                            "4.1 Display Lyrics two"};
    ASSERT_EQ(rowTexts(doc), added);

    // The indexes refer to the rows before deletion and are given in any order. Both rows go in
    // one undo step, as the single undo below shows by restoring both.
    doc.deleteRows({2, 0});
    const QStringList deleted{"2.1 Change Tempo 90"};
    EXPECT_EQ(rowTexts(doc), deleted);
    doc.deleteRows({}); // nothing selected: nothing recorded
    // Four steps are recorded: three adds and one delete.
    EXPECT_EQ(doc.undoStack().count(), 4);

    // std::nullopt means the position was accepted.
    EXPECT_EQ(doc.editPosition(0, "7.2"), std::nullopt);
    const QStringList moved{"7.2 Change Tempo 90"};
    EXPECT_EQ(rowTexts(doc), moved);

    QUndoStack& undo = doc.undoStack();
    // The undos run in reverse: the first reverses the move, the second brings back both deleted
    // rows, and the third removes the last add (the lyric at 4.1).
    undo.undo();
    EXPECT_EQ(rowTexts(doc), deleted);
    undo.undo();
    EXPECT_EQ(rowTexts(doc), added);
    undo.undo();
    EXPECT_EQ(rowTexts(doc), (QStringList{"0.1 Display Lyrics one", "2.1 Change Tempo 90"}));
    // The three redos reapply the add, the delete and the move, in that order.
    undo.redo();
    undo.redo();
    undo.redo();
    EXPECT_EQ(rowTexts(doc), moved);
}

TEST_F(SongDocumentTest, RefusedPositionsChangeNothing)
{
    doc.AddInstruction(3, 1, "Change Tempo", "90");
    for (const char* text : {"7", "x.y", "7.0", "-2.1", "7.2.1", ""}) {
        SCOPED_TRACE(text);
        // Every refused text gets the same message and leaves the row alone; the undo count below
        // stays at the single add.
        EXPECT_EQ(doc.editPosition(0, QString::fromLatin1(text)), "Wrong bar number!");
        EXPECT_EQ(doc.table().row(0).Position, "3.1");
    }
    EXPECT_EQ(doc.undoStack().count(), 1);
    // An accepted text is kept in the column's own form.
    EXPECT_EQ(doc.editPosition(0, "07.02"), std::nullopt);
    EXPECT_EQ(doc.table().row(0).Position, "7.2");
}

TEST_F(SongDocumentTest, ModifiedFlagAndCaption)
{
    // Counts every caption change made during the test.
    QSignalSpy captions(&doc, &SongDocument::captionChanged);
    EXPECT_EQ(doc.caption(), "Song Editor");
    EXPECT_FALSE(doc.modified());

    doc.AddInstruction(0, 1, "Change Tempo", "100");
    EXPECT_EQ(doc.caption(), "Song Editor *");
    // The modified flag follows the undo stack's clean state, so undoing back to the unsaved start
    // clears it.
    doc.undoStack().undo(); // back where the song was: nothing to save
    EXPECT_FALSE(doc.modified());
    doc.undoStack().redo();

    const QString file = path("name.xms");
    // Saving binds the document to the file and marks the stack clean; the caption shows only the
    // file name, not its folder.
    ASSERT_EQ(doc.SaveSong(file), std::nullopt);
    EXPECT_EQ(doc.caption(), "Song Editor - name.xms");
    EXPECT_EQ(doc.EditorFileName(), file);

    // A properties change marks the song, though it cannot be undone.
    doc.setTitle("New title");
    EXPECT_EQ(doc.caption(), "Song Editor - name.xms *");
    ASSERT_EQ(doc.SaveSong(file), std::nullopt);
    EXPECT_FALSE(doc.modified());

    // The result is ignored here; moving row 0 to 1.1 is accepted and marks the song.
    doc.editPosition(0, "1.1");
    EXPECT_TRUE(doc.modified());
    // Loading replaces the song and empties the undo stack, so no step can undo into the replaced
    // content.
    ASSERT_EQ(doc.LoadSong(file), std::nullopt);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.undoStack().count(), 0);

    doc.deleteRows({0});
    EXPECT_TRUE(doc.modified());
    // newSong drops the binding, resets the properties and restores the plain caption.
    doc.newSong();
    EXPECT_EQ(doc.caption(), "Song Editor");
    EXPECT_EQ(doc.EditorFileName(), "");
    EXPECT_EQ(doc.properties(), SongProperties{});
    // Only a lower bound is checked, so the test does not fix how many signals each step emits.
    EXPECT_GE(captions.count(), 6);
}

TEST_F(SongDocumentTest, LoadKeepsTheTextOfAPropertyTheFileLacks)
{
    doc.setTitle("kept");
    doc.setArtist("replaced");
    const QString file = path("no title.xms");
    // The file has no Title attribute, but it has Artist and Author.
    writeAll(file,
             songFile({R"(<Song_Properties Artist="The Band" Author="Me"></Song_Properties>)"}));
    ASSERT_EQ(doc.LoadSong(file), std::nullopt);
    // The absent Title keeps the text set before, while Artist and Author come from the file.
    EXPECT_EQ(doc.properties(), (SongProperties{"kept", "The Band", "Me"}));
}

// A song written by a newer copy may carry instruction types this one does not
// know; opening and saving it must give back the same file.
TEST_F(SongDocumentTest, UnknownTypesRoundTripByteForByte)
{
    // Underscores in Type stand for blanks: "Set__Swing_Feel_" shows as "Set  Swing Feel ", with
    // two spaces and a trailing one. Saving turns them back. An empty type and an empty value must
    // also survive.
    const QByteArray bytes = songFile({
        R"(<Song_Properties Title="Future" Artist="" Author=""></Song_Properties>)",
        R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)",
        R"(<Instruction bar="1" beat="2" Type="Set__Swing_Feel_" Value="66%"></Instruction>)",
        R"(<Instruction bar="2" beat="1" Type="Has blank_and_underscore" Value=""></Instruction>)",
        R"(<Instruction bar="3" beat="1" Type="" Value="empty type"></Instruction>)",
    });
    const QString file = path("future.xms");
    writeAll(file, bytes);
    ASSERT_EQ(doc.LoadSong(file), std::nullopt);
    // Rows are sorted by bar, so the bar 1 row is row 1.
    EXPECT_EQ(doc.table().row(1).Instruction, "Set  Swing Feel ");
    EXPECT_EQ(doc.table().row(2).Instruction, "Has blank and underscore");

    const QString again = path("again.xms");
    ASSERT_EQ(doc.SaveSong(again), std::nullopt);
    // Exact byte equality also covers the encoding, byte order mark, line ends and attribute
    // order.
    EXPECT_EQ(readAll(again), bytes);
}

TEST_F(SongDocumentTest, ASongWithoutRowsWritesOnlyItsProperties)
{
    doc.setTitle("Silence");
    const QString file = path("empty.xms");
    ASSERT_EQ(doc.SaveSong(file), std::nullopt);
    // Artist and Author are still written, as empty attributes.
    EXPECT_EQ(
        readAll(file),
        songFile({R"(<Song_Properties Title="Silence" Artist="" Author=""></Song_Properties>)"}));
}

// A file that cannot be opened must not cost the song in the editor: otherwise
// the next Save would write the emptied table over the bound file.
TEST_F(SongDocumentTest, AFailedLoadOrSaveLeavesTheSongAsItWas)
{
    const QString bound = path("bound.xms");
    // The document is saved and bound to bound.xms, then given an unsaved row, so its caption
    // carries both the file name and " *".
    doc.AddInstruction(1, 1, "Display Lyrics", "keep me");
    doc.setTitle("Bound");
    ASSERT_EQ(doc.SaveSong(bound), std::nullopt);
    doc.AddInstruction(2, 1, "Display Lyrics", "unsaved");
    const QStringList rows = rowTexts(doc);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // The last case fails partway through the rows, which shows that the rows read before the bad
    // one are not applied.
    const Case cases[] = {
        {"not XML", "garbage", "could not be read as XML"},
        {"no Song_Properties",
         songFile(
             {R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)"}),
         "has no Song_Properties"},
        {"a bad row after good ones",
         songFile(
             {R"(<Song_Properties Title="Other" Artist="" Author=""></Song_Properties>)",
              R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)",
              R"(<Instruction bar="x" beat="1" Type="Change_Tempo" Value="90"></Instruction>)"}),
         "'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("bad.xms");
        writeAll(file, c.bytes);
        const auto error = doc.LoadSong(file);
        ASSERT_TRUE(error.has_value());
        // The message only has to contain the phrase; the rest of it may name the file.
        EXPECT_TRUE(error->contains(c.error)) << error->toStdString();
        EXPECT_EQ(rowTexts(doc), rows);
        EXPECT_EQ(doc.properties().Title, "Bound");
        EXPECT_EQ(doc.EditorFileName(), bound);
        EXPECT_EQ(doc.caption(), "Song Editor - bound.xms *");
    }

    // A save into a folder that does not exist fails and keeps both the old binding and the
    // modified flag.
    const auto error = doc.SaveSong(path("no such folder/x.xms"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(doc.EditorFileName(), bound);
    EXPECT_TRUE(doc.modified());
}

// The editor window retitles itself on every caption change, reading the caption
// back. The undo stack outlives the document's other fields and reports itself
// clean when it goes, which used to make the window read a destroyed file name.
TEST_F(SongDocumentTest, ADocumentBeingDestroyedSaysNothingMore)
{
    int changes = 0;
    {
        SongDocument document;
        document.AddInstruction(1, 1, QStringLiteral("Display Lyrics"), QStringLiteral("x"));
        ASSERT_TRUE(document.modified());
        // The slot reads the caption as well, so any emission during destruction would also read
        // the document's fields.
        QObject::connect(&document, &SongDocument::captionChanged, [&] {
            ++changes;
            (void)document.caption();
        });
    }
    // No caption change is emitted while the document is destroyed, even though its stack was not
    // clean.
    EXPECT_EQ(changes, 0);
}

TEST_F(SongDocumentTest, NamesForTheQuestionAndTheSaveDialog)
{
    struct Case
    {
        const char* title;
        const char* displayName;
        const char* proposed;
    };
    // The display name is the trimmed title, or "Untitled" when empty. The proposed file name
    // replaces slashes and backslashes with underscores, strips leading dots and appends ".xms".
    // An empty title proposes nothing.
    const Case cases[] = {
        {"", "Untitled", ""},
        {"  Waltz  ", "Waltz", "Waltz.xms"},
        {"AC/DC\\live", "AC/DC\\live", "AC_DC_live.xms"},
        {"..hidden", "..hidden", "hidden.xms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        doc.setTitle(QString::fromLatin1(c.title));
        EXPECT_EQ(doc.displayName(), c.displayName);
        EXPECT_EQ(doc.proposedFileName(), c.proposed);
    }
    ASSERT_EQ(doc.SaveSong(path("bound.xms")), std::nullopt);
    // Once the document is bound, its display name is the file name and no longer the title.
    EXPECT_EQ(doc.displayName(), "bound.xms");
}
