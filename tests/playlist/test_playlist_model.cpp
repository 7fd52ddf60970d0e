// The playlist's commands against the real clock and song player.

#include "PlaylistRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace velmora;
using namespace velmora::testing;

namespace {

using Command = void (PlaylistModel::*)();

// --- an empty list -------------------------------------------------------------

struct EmptyListCase
{
    const char* name;
    Command command;
    bool stopsTheClock;
};

// Runs each command on an empty list while the clock is in free play. The command must start no
// song, raise no error, add no row and emit none of the three watched signals; with no rows, the
// menu and rename both refuse.
TEST(PlaylistEmpty, NoCommandStartsOrChangesAnything)
{
    const EmptyListCase cases[] = {
        {"Play", &PlaylistModel::PlayLabel1Click, true},
        {"Next", &PlaylistModel::NextLabelClick, true},
        {"double click", &PlaylistModel::PlayListDblClick, false},
        {"Remove", &PlaylistModel::RemoveLabelClick, false},
        {"Remove Song(s)", &PlaylistModel::RemoveSong1Click, false},
        {"Move Up", &PlaylistModel::MoveUp1Click, false},
        {"Move Down", &PlaylistModel::MoveDown1Click, false},
        {"Open in Editor", &PlaylistModel::OpeninEditor1Click, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps one command's effects out of the next case.
        PlaylistRig rig;
        rig.clock.PlayLabelClick(); // free play runs
        ASSERT_TRUE(rig.clock.Playing());
        // This spy only watches rowsReset; it is summed with the other two spies so that any one
        // of the three signals fails the case.
        QSignalSpy anySignal(&rig.model, &PlaylistModel::rowsReset);
        QSignalSpy removed(&rig.model, &PlaylistModel::rowRemoved);
        QSignalSpy editor(&rig.model, &PlaylistModel::editorRequested);

        (rig.model.*c.command)();

        // Play and Next stop the free-play clock even though they find nothing to play, so
        // Playing() must be false; every other command leaves it running.
        EXPECT_EQ(rig.clock.Playing(), !c.stopsTheClock);
        EXPECT_TRUE(rig.songsStarted.empty());
        EXPECT_TRUE(rig.playErrors.empty());
        EXPECT_TRUE(rig.modelErrors.empty());
        EXPECT_EQ(rig.model.rowCount(), 0);
        EXPECT_EQ(anySignal.count() + removed.count() + editor.count(), 0);
        // Neither opens nor starts anything without rows and a selection.
        EXPECT_FALSE(rig.model.PlayListContextPopup());
        EXPECT_FALSE(rig.model.startRename());
    }
}

// --- Next ------------------------------------------------------------------------

struct NextCase
{
    const char* name;
    QStringList songs; // one row per name, in order
    // Runs after the rows are added, to put the rig into the state the case describes before Next.
    std::function<void(PlaylistRig&)> before;
    int expectedRow; // the row whose file Next starts, 0-based
};

TEST(PlaylistNext, PlaysTheRowAfterTheCurrentSongOrTheFirst)
{
    // In the duplicate case, rows a, b, c, d, b play index 4, yet Next starts index 2. It goes on
    // from the first row holding the playing file (index 1), not from the row that was clicked, so
    // it does not wrap to 0.
    const std::vector<NextCase> cases = {
        {"before any song played", {"a", "b", "c"}, [](PlaylistRig&) {}, 0},
        {"from the first row", {"a", "b", "c"}, [](PlaylistRig& rig) { rig.playRow(0); }, 1},
        {"from the last row back to the first",
         {"a", "b", "c"},
         [](PlaylistRig& rig) { rig.playRow(2); },
         0},
        {"the song in rows 2 and 5, played from row 5",
         {"a", "b", "c", "d", "b"},
         [](PlaylistRig& rig) { rig.playRow(4); },
         2},
        {"after the song was stopped",
         {"a", "b", "c"},
         [](PlaylistRig& rig) {
             rig.playRow(1);
             // Stopping clears the marks, but Next still goes on from row 1 to row 2, so the last
             // song started outlives the stop.
             rig.clock.StopLabelClick();
         },
         2},
        {"after the playing row was removed",
         {"a", "b", "c"},
         [](PlaylistRig& rig) {
             rig.playRow(1);
             rig.model.setSelection({1});
             // After the playing row b is removed, no row holds the song, so Next falls back to
             // the first row, a.
             rig.model.RemoveLabelClick();
         },
         0},
        {"a row without a file name before any song played",
         {"a", "b"},
         [](PlaylistRig& rig) {
             // Adds a row whose path is an empty string and moves it between a and b. With no song
             // played yet it must not count as the current song, so Next starts row 0.
             rig.model.AddLabelClick({QString()});
             rig.model.setSelection({2});
             rig.model.MoveUp1Click(); // a, (no file), b
             rig.model.setSelection({});
         },
         0},
        {"a path differing only in case is another song",
         {"Song", "song", "c"},
         [](PlaylistRig& rig) { rig.playRow(1); },
         2},
        {"after a song played from outside the list",
         {"a", "b", "c"},
         [](PlaylistRig& rig) {
             // A second folder gives "b" a path that no row holds, and it is played outside the
             // list, so Next finds no current row and starts the first.
             SongFolder other;
             rig.clock.StopLabelClick();
             rig.PlaySong(other.songs({"b"}).first());
         },
         0},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        SongFolder folder;
        PlaylistRig rig;
        rig.model.AddLabelClick(folder.songs(c.songs));
        c.before(rig);
        // Forget the starts that before() caused, so the check below sees only what Next started.
        rig.songsStarted.clear();

        // Paths are compared exactly. With rows Song, song, c and row 1 played, Next starts row 2;
        // a comparison ignoring case would have matched row 0 and started row 1.
        rig.model.NextLabelClick();

        // The expected path is read after before() has run, because removals and moves change
        // which file sits at expectedRow.
        const QString expected = rig.model.row(c.expectedRow).fileName;
        ASSERT_EQ(rig.songsStarted, std::vector<QString>{expected});
        EXPECT_TRUE(rig.clock.Playing());
        EXPECT_EQ(rig.clock.playMode(), PlayMode::Song);
        EXPECT_EQ(rig.player.CurrentSongFile(), expected);
        for (int i = 0; i < rig.model.rowCount(); ++i)
            EXPECT_EQ(rig.model.row(i).playing, rig.model.row(i).fileName == expected) << i;
        EXPECT_TRUE(rig.playErrors.empty());
    }
}

TEST(PlaylistNext, WhilePausedTheNextSongStaysPausedUntilToggled)
{
    SongFolder folder;
    PlaylistRig rig;
    rig.model.AddLabelClick(folder.songs({"a", "b"}));
    rig.playRow(0);
    rig.clock.PauseLabelClick();

    // The pause carries over to the next song: it plays but stays paused until the pause is
    // toggled again.
    rig.model.NextLabelClick();

    EXPECT_EQ(rig.player.CurrentSongFile(), rig.model.row(1).fileName);
    EXPECT_TRUE(rig.clock.Playing());
    EXPECT_TRUE(rig.clock.Paused());
    rig.clock.PauseLabelClick();
    EXPECT_FALSE(rig.clock.Paused());

    // The panel's Play, by contrast, always starts unpaused.
    rig.clock.PauseLabelClick();
    rig.playRow(0);
    EXPECT_TRUE(rig.clock.Playing());
    EXPECT_FALSE(rig.clock.Paused());
}

// --- Play ------------------------------------------------------------------------

TEST(PlaylistPlay, PlaysTheFirstSelectedRowOrTheFirstRow)
{
    SongFolder folder;
    PlaylistRig rig;
    const QStringList paths = folder.songs({"a", "b", "c", "d"});
    rig.model.AddLabelClick(paths);

    // The first selected row is the lowest index, not the first one listed: {3, 1} plays paths[1].
    rig.model.setSelection({3, 1});
    rig.model.PlayLabel1Click();
    EXPECT_EQ(rig.player.CurrentSongFile(), paths[1]);

    // With no selection, Play starts row 0.
    rig.model.setSelection({});
    rig.model.PlayLabel1Click();
    EXPECT_EQ(rig.player.CurrentSongFile(), paths[0]);

    // The double click (and Enter) plays only with a selection.
    rig.model.PlayListDblClick();
    // The double click with nothing selected started nothing; the count is still the two starts
    // from the Play clicks.
    EXPECT_EQ(rig.songsStarted.size(), 2u);
    rig.model.setSelection({2});
    rig.model.PlayListDblClick();
    EXPECT_EQ(rig.player.CurrentSongFile(), paths[2]);
    EXPECT_TRUE(rig.clock.Playing());
}

TEST(PlaylistPlay, AMissingSongIsReportedByPlaybackAndNothingPlays)
{
    SongFolder folder;
    PlaylistRig rig;
    const QString playing = folder.songs({"here"}).first();
    // A path inside the folder that is never written.
    const QString missing = folder.path(QStringLiteral("gone.xms"));
    rig.model.AddLabelClick({playing, missing});
    // A song is already playing, which shows that the failing play still stops it.
    rig.playRow(0);

    rig.playRow(1);

    EXPECT_FALSE(rig.clock.Playing()); // the song that played was stopped first
    ASSERT_EQ(rig.playErrors.size(), 1u);
    EXPECT_TRUE(rig.playErrors[0].contains(missing));
    // The player still names the last file that started.
    EXPECT_EQ(rig.player.CurrentSongFile(), playing);
    // Neither row is marked, since the failed play stopped the song.
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, false}));
}

// --- the playing marks -------------------------------------------------------------

TEST(PlaylistMarks, FollowTheExactPathAndGoWithStop)
{
    SongFolder folder;
    PlaylistRig rig;
    // The mirror is created before any row exists, so its checks cover the adds as well as the
    // changes to the marks.
    RowMirror mirror(rig.model);
    // b sits at rows 1 and 4; B differs only in case and counts as another song.
    rig.model.AddLabelClick(folder.songs({"a", "b", "B", "c", "b"}));

    rig.playRow(4);
    // Playing row 4 marks both rows with b's path and leaves B unmarked.
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, true, false, false, true}));

    // Rows added while a song plays show the notes, also when they hold that song.
    rig.model.AddLabelClick({rig.model.row(1).fileName});
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, true, false, false, true, false}));
    EXPECT_TRUE(mirror.matchesModel());

    rig.clock.StopLabelClick();
    // Stop clears every mark, the added row included.
    EXPECT_EQ(rig.marks(), std::vector<bool>(6, false));
    EXPECT_TRUE(mirror.matchesModel());
}

TEST(PlaylistMarks, RemovingOrReplacingThePlayingRowsLeavesTheSongPlaying)
{
    SongFolder folder;
    PlaylistRig rig;
    rig.model.AddLabelClick(folder.songs({"a", "b"}));
    rig.playRow(1);

    rig.model.setSelection({1});
    rig.model.RemoveLabelClick();
    // Removing the playing row does not stop playback.
    EXPECT_TRUE(rig.clock.Playing());
    EXPECT_EQ(rig.player.CurrentSongFile(), folder.path("b.xms"));

    rig.model.AddLabelClick({folder.path("b.xms")});
    const QString saved = folder.path("list.xmp");
    ASSERT_FALSE(rig.model.SavePlayList(saved));
    rig.model.setSelection({});
    // Loading replaces the rows with the two saved ones; the song keeps playing, but the loaded
    // rows are not marked even though one holds its path.
    ASSERT_FALSE(rig.model.LoadPlayList(saved));
    EXPECT_TRUE(rig.clock.Playing());
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, false})); // loaded rows are not marked
}

// --- moving ---------------------------------------------------------------------------

struct MoveCase
{
    const char* name;
    Command command;
    QList<int> selected; // 0-based
    QStringList names;   // the display names afterwards
    // The selection expected after the move, 0-based.
    QList<int> selectedAfter;
};

TEST(PlaylistMove, ExchangesTheFirstSelectedRowWithItsNeighbour)
{
    const QStringList start = {"r1", "r2", "r3", "r4", "r5"};
    // Only the first selected row swaps with its neighbour. In the up case {1, 3} becomes {0, 3},
    // so the moved row takes its selection along and others keep theirs. A first row moved up, a
    // last row moved down, or an empty selection changes nothing.
    const MoveCase cases[] = {
        {"up, rows 2 and 4 selected",
         &PlaylistModel::MoveUp1Click,
         {1, 3},
         {"r2", "r1", "r3", "r4", "r5"},
         {0, 3}},
        {"down, rows 2 and 4 selected",
         &PlaylistModel::MoveDown1Click,
         {1, 3},
         {"r1", "r3", "r2", "r4", "r5"},
         {2, 3}},
        // The row below was selected already; the moved row's own place loses its
        // selection, as with any move.
        {"down, rows 2 and 3 selected",
         &PlaylistModel::MoveDown1Click,
         {1, 2},
         {"r1", "r3", "r2", "r4", "r5"},
         {2}},
        {"up, first row selected", &PlaylistModel::MoveUp1Click, {0, 2}, start, {0, 2}},
        {"down, last row selected", &PlaylistModel::MoveDown1Click, {4}, start, {4}},
        {"up, nothing selected", &PlaylistModel::MoveUp1Click, {}, start, {}},
        {"down, nothing selected", &PlaylistModel::MoveDown1Click, {}, start, {}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistRig rig;
        // The paths need not exist on disk; moving only reorders rows.
        QStringList paths;
        for (const QString& n : start)
            paths.append("/songs/" + n + ".xms");
        rig.model.AddLabelClick(paths);
        rig.model.setSelection(c.selected);
        // The mirror starts after the rows are added and selected, so its check covers the move
        // alone.
        RowMirror mirror(rig.model);

        (rig.model.*c.command)();

        EXPECT_EQ(rig.displayNames(), c.names);
        for (int i = 0; i < rig.model.rowCount(); ++i) // names and paths travel together
            EXPECT_EQ(rig.model.row(i).fileName, "/songs/" + c.names[i] + ".xms");
        EXPECT_EQ(rig.model.selectedRows(), c.selectedAfter);
        EXPECT_TRUE(mirror.matchesModel());
    }
}

TEST(PlaylistMove, ThePlayingMarkTravelsWithTheSong)
{
    SongFolder folder;
    PlaylistRig rig;
    RowMirror mirror(rig.model);
    rig.model.AddLabelClick(folder.songs({"a", "b", "c"}));
    rig.playRow(1);

    rig.model.setSelection({1});
    // Row 1 moved up takes its mark to row 0.
    rig.model.MoveUp1Click();
    EXPECT_EQ(rig.marks(), (std::vector<bool>{true, false, false}));
    rig.model.MoveDown1Click();
    // Two moves down carry the mark from row 0 through row 1 to row 2, where the playing file now
    // sits.
    rig.model.MoveDown1Click();
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(rig.model.row(2).fileName, rig.player.CurrentSongFile());
    EXPECT_TRUE(mirror.matchesModel());
}

// --- adding and removing ----------------------------------------------------------------

TEST(PlaylistAdd, AppendsNamedRowsAndKeepsTheSelection)
{
    PlaylistRig rig;
    RowMirror mirror(rig.model);
    rig.model.AddLabelClick({"/a/first.xms", "/b/second.xms"});
    rig.model.setSelection({1});

    // A display name is the file name up to its first dot: "my.song.xms" gives "my", while
    // "readme", with no dot, gives an empty name. The repeated path becomes a fifth row.
    rig.model.AddLabelClick({"/music/my.song.xms", "/music/readme", "/a/first.xms"});

    EXPECT_EQ(rig.displayNames(), (QStringList{"first", "second", "my", "", "first"}));
    EXPECT_EQ(rig.fileNames()[4], "/a/first.xms"); // the same file again is another row
    // Appending leaves the existing selection at row 1.
    EXPECT_EQ(rig.model.selectedRows(), QList<int>{1});
    EXPECT_TRUE(mirror.matchesModel());
}

TEST(PlaylistSelectOrAppend, SelectsTheSameSongOrAppendsItSelected)
{
    struct Case
    {
        const char* name;
        QString path;
        int row;             // the row selectOrAppend returns
        QStringList names;   // the display names afterwards
        QList<int> selected; // the selection afterwards
    };
    // Rows: a, b, a again, with b selected beforehand.
    const Case cases[] = {
        {"the first of two rows with the path", "/x/a.xms", 0, {"a", "b", "a"}, {0, 1}},
        {"a row already selected", "/x/b.xms", 1, {"a", "b", "a"}, {1}},
        {"a new song", "/y/my.new.song.xms", 3, {"a", "b", "a", "my"}, {1, 3}},
        {"another letter case is another song", "/x/A.xms", 3, {"a", "b", "a", "A"}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistRig rig;
        rig.model.AddLabelClick({"/x/a.xms", "/x/b.xms", "/x/a.xms"});
        rig.model.setSelection({1});
        RowMirror mirror(rig.model);

        // An existing path selects its first row and adds it to the selection: "/x/a.xms" returns
        // 0, giving {0, 1}. A new path, including one differing only in case, is appended at row 3
        // and selected beside row 1.
        EXPECT_EQ(rig.model.selectOrAppend(c.path), c.row);

        EXPECT_EQ(rig.displayNames(), c.names);
        EXPECT_EQ(rig.model.row(c.row).fileName, c.path);
        EXPECT_EQ(rig.model.selectedRows(), c.selected);
        EXPECT_TRUE(mirror.matchesModel());
    }
}

TEST(PlaylistRemove, RemovesEverySelectedRow)
{
    struct Case
    {
        QList<int> selected;
        QStringList left;
    };
    const Case cases[] = {
        {{0, 1, 3}, {"r3", "r5"}},
        {{4}, {"r1", "r2", "r3", "r4"}},
        {{0, 1, 2, 3, 4}, {}},
        {{}, {"r1", "r2", "r3", "r4", "r5"}},
    };
    for (const Case& c : cases) {
        PlaylistRig rig;
        rig.model.AddLabelClick({"/r1.xms", "/r2.xms", "/r3.xms", "/r4.xms", "/r5.xms"});
        rig.model.setSelection(c.selected);
        RowMirror mirror(rig.model);

        // Every selected row goes at once: {0, 1, 3} leaves r3 and r5, and an empty selection
        // removes nothing.
        rig.model.RemoveSong1Click();

        EXPECT_EQ(rig.displayNames(), c.left);
        // The selection is always empty afterwards, even when nothing was removed.
        EXPECT_TRUE(rig.model.selectedRows().isEmpty());
        EXPECT_TRUE(mirror.matchesModel());
    }
}

TEST(PlaylistDrop, AppendsTheSongFilesAndNamesTheRest)
{
    SongFolder folder;
    PlaylistRig rig;
    const QStringList songs = folder.songs({"one", "two"});
    const QString upper = folder.path("LOUD.XMS");
    // A real song with an upper-case extension; it is accepted, so the extension check ignores
    // case.
    ASSERT_TRUE(QFile::copy(songs[0], upper));
    const QString text = folder.path("notes.txt");
    // Song content under a .txt name is refused, so acceptance goes by the name, not the content.
    ASSERT_TRUE(QFile::copy(songs[0], text));
    const QString missing = folder.path("gone.xms");
    const QString subfolder = folder.path("sub.xms");
    // A folder named like a song file is refused too.
    ASSERT_TRUE(QDir().mkdir(subfolder));

    // Accepted files are appended in drop order, and the count returned is 3.
    const int added = rig.model.dropFiles({songs[1], text, upper, missing, subfolder, songs[0]});

    EXPECT_EQ(added, 3);
    EXPECT_EQ(rig.fileNames(), (QStringList{songs[1], upper, songs[0]}));
    EXPECT_EQ(rig.displayNames(), (QStringList{"two", "LOUD", "one"}));
    // All three refused paths are named in a single error.
    ASSERT_EQ(rig.modelErrors.size(), 1u);
    for (const QString& refused : {text, missing, subfolder})
        EXPECT_TRUE(rig.modelErrors[0].contains(refused)) << refused.toStdString();
}

// --- renaming and the menu ------------------------------------------------------------------

TEST(PlaylistRename, RefusesOnlyAnEmptyName)
{
    struct Case
    {
        QString caption;
        bool accepted;
        QString nameAfter;
    };
    const Case cases[] = {
        {"", false, "old"},
        {"   ", true, "   "},
        {"other", true, "other"}, // the other row's name: names need not be unique
        {"New & <improved>", true, "New & <improved>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        PlaylistRig rig;
        rig.model.AddLabelClick({"/x/old.xms", "/x/other.xms"});
        RowMirror mirror(rig.model);
        // caption is passed by reference: on refusal it is rewritten to the row's current name,
        // "old".
        QString caption = c.caption;

        EXPECT_EQ(rig.model.PlayListEdited(0, caption), c.accepted);

        EXPECT_EQ(caption, c.nameAfter);
        EXPECT_EQ(rig.model.row(0).displayName, c.nameAfter);
        // Renaming never touches the row's path.
        EXPECT_EQ(rig.model.row(0).fileName, "/x/old.xms");
        EXPECT_TRUE(mirror.matchesModel());
        if (c.accepted) {
            EXPECT_TRUE(rig.modelErrors.empty());
        } else {
            EXPECT_EQ(rig.modelErrors,
                      std::vector<QString>{"Display name must have at least one character!"});
        }
    }
}

TEST(PlaylistMenu, OpensAndActsOnlyOnASelection)
{
    PlaylistRig rig;
    rig.model.AddLabelClick({"/x/a.xms", "/x/b.xms", "/x/c.xms"});
    QSignalSpy rename(&rig.model, &PlaylistModel::renameRequested);
    QSignalSpy editor(&rig.model, &PlaylistModel::editorRequested);

    EXPECT_FALSE(rig.model.PlayListContextPopup());
    EXPECT_FALSE(rig.model.startRename());
    rig.model.OpeninEditor1Click();
    EXPECT_EQ(rename.count() + editor.count(), 0);

    // The selection is listed out of order; the rename request carries row 1, the lowest selected,
    // and the editor gets that row's path.
    rig.model.setSelection({2, 1});
    EXPECT_TRUE(rig.model.PlayListContextPopup());
    EXPECT_TRUE(rig.model.startRename());
    rig.model.OpeninEditor1Click();
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.at(0).at(0).toInt(), 1);
    ASSERT_EQ(editor.count(), 1);
    EXPECT_EQ(editor.at(0).at(0).toString(), "/x/b.xms");
}

} // namespace
