// Songs and playlists opened from outside the window: the command line, a file
// manager, a later start handing them over.

#include "OpenFiles.h"
#include "PlaylistRig.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

// A hand-made playlist fixture with three rows, the first shown as "Evening Waltz"; openFiles
// treats it as a playlist, so it replaces the rows instead of joining them.
const QString ThreeSongs = QStringLiteral(VELMORA_TEST_DATA "/three_songs.xmp");

// Each test starts from two real song rows, Intro and Ballad, with row 0 selected, so it can check
// that opening files drops that selection and keeps the old rows in front.
struct OpenRig : PlaylistRig
{
    SongFolder folder;
    // Declared after folder because members initialise in declaration order: the temporary
    // directory must exist before these two files are written into it.
    QStringList existing = folder.songs({"Intro", "Ballad"});

    OpenRig()
    {
        model.AddLabelClick(existing);
        model.setSelection({0});
    }
    QList<int> selection() const { return model.selectedRows(); }
};

} // namespace

TEST(OpenFiles, SongsAreAppendedSelectedAndTheFirstPlays)
{
    OpenRig rig;
    const QStringList songs = rig.folder.songs({"my.live.set", "Encore"});
    EXPECT_EQ(openFiles(rig.model, songs), std::nullopt);

    EXPECT_EQ(rig.fileNames(), rig.existing + songs);
    // "my.live.set" shows as "my" because the display name stops at the first dot of the file
    // name.
    EXPECT_EQ(rig.displayNames(), (QStringList{"Intro", "Ballad", "my", "Encore"}));
    EXPECT_EQ(rig.selection(), (QList<int>{2, 3})); // the old selection is gone
    EXPECT_EQ(rig.songsStarted, std::vector<QString>{songs[0]});
    // Only the first opened song is marked, at its new row 2; the second opened song is selected
    // but not played.
    EXPECT_EQ(rig.marks(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(rig.clock.Playing());
}

TEST(OpenFiles, ASongAlreadyInTheListIsAddedAgainAndThatRowPlays)
{
    OpenRig rig;
    EXPECT_EQ(openFiles(rig.model, {rig.existing[1]}), std::nullopt);
    // The same path becomes a third row instead of reusing row 1, and the selection and the
    // started song come from that new row 2.
    EXPECT_EQ(rig.fileNames(), rig.existing + QStringList{rig.existing[1]});
    EXPECT_EQ(rig.selection(), QList<int>{2});
    EXPECT_EQ(rig.songsStarted, std::vector<QString>{rig.existing[1]});
}

TEST(OpenFiles, APlaylistTakesThePlaceOfTheListAndNothingStarts)
{
    OpenRig rig;
    EXPECT_EQ(openFiles(rig.model, {ThreeSongs}), std::nullopt);
    EXPECT_EQ(rig.displayNames().size(), 3);
    EXPECT_EQ(rig.displayNames().first(), "Evening Waltz");
    // The playlist's rows arrive unselected, and songsStarted stays empty because opening a
    // playlist plays nothing.
    EXPECT_TRUE(rig.selection().isEmpty());
    EXPECT_TRUE(rig.songsStarted.empty());
}

TEST(OpenFiles, FilesAreTakenInTheirOrder)
{
    // Songs before a playlist went with the old rows; songs after it join the
    // new list, and only those are selected and played.
    OpenRig rig;
    const QStringList songs = rig.folder.songs({"Before", "After"});
    EXPECT_EQ(openFiles(rig.model, {songs[0], ThreeSongs, songs[1]}), std::nullopt);
    // Four rows: the playlist's three plus After; Intro, Ballad and Before went when the playlist
    // replaced the list.
    ASSERT_EQ(rig.fileNames().size(), 4);
    EXPECT_EQ(rig.fileNames().last(), songs[1]);
    EXPECT_EQ(rig.selection(), QList<int>{3});
    EXPECT_EQ(rig.songsStarted, std::vector<QString>{songs[1]});
}

TEST(OpenFiles, FilesThatCannotBeOpenedAreNamedAndTheOthersStillOpen)
{
    struct Case
    {
        const char* name;
        std::function<QString(SongFolder&)> make;
        // Filled with QString::arg, so the expected text holds the exact path the case made.
        const char* message; // with %1 for the path
    };
    const Case cases[] = {
        {"missing song", [](SongFolder& f) { return f.path("gone.xms"); },
         "The file \"%1\" does not exist."},
        {"missing playlist", [](SongFolder& f) { return f.path("gone.xmp"); },
         "The file \"%1\" does not exist."},
        {"folder",
         [](SongFolder& f) {
             // A folder named like a song, so the extension alone cannot tell it from a song file.
             QDir().mkpath(f.path("band.xms"));
             return f.path("band.xms");
         },
         "\"%1\" is a folder, not a song or a playlist."},
        {"pipe", // opened, it would wait for a writer for ever
         [](SongFolder& f) {
             // EXPECT, not ASSERT: this lambda returns a QString, and GoogleTest's ASSERT macros
             // can only be used in functions returning void.
             EXPECT_EQ(::mkfifo(QFile::encodeName(f.path("live.xms")).constData(), 0644), 0);
             return f.path("live.xms");
         },
         "\"%1\" is a pipe, not a song or a playlist."},
        {"other type",
         [](SongFolder& f) {
             // An empty file whose extension is neither .xms nor .xmp; it closes when the lambda
             // returns.
             QFile file(f.path("notes.txt"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return f.path("notes.txt");
         },
         "The file \"%1\" is neither a Velmora song (.xms) nor a playlist (.xmp)."},
    };
    for (const Case& c : cases) {
        OpenRig rig;
        const QString bad = c.make(rig.folder);
        const QStringList good = rig.folder.songs({"Good"});
        // The bad file comes first, so the test shows that an error does not stop the files after
        // it from opening and playing.
        const auto error = openFiles(rig.model, {bad, good[0]});
        EXPECT_EQ(error, QString::fromUtf8(c.message).arg(bad)) << c.name;
        // The bad file adds no row; only Good joins the two existing rows.
        EXPECT_EQ(rig.fileNames(), rig.existing + good) << c.name;
        EXPECT_EQ(rig.songsStarted, std::vector<QString>{good[0]}) << c.name;
    }
}

TEST(OpenFiles, AnUnreadablePlaylistLeavesTheRowsAndTheSongsOpenedBeforeIt)
{
    OpenRig rig;
    const QString broken = rig.folder.path("broken.XMP"); // letter case does not matter
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a playlist");
    }
    const QStringList song = rig.folder.songs({"Kept"});
    // The song comes before the broken playlist, so its row and its playback must outlive the
    // playlist's failure.
    const auto error = openFiles(rig.model, {song[0], broken});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains("broken.XMP")) << error->toStdString();
    // The unreadable playlist replaces nothing: the old rows and the song added before it are all
    // still there.
    EXPECT_EQ(rig.fileNames(), rig.existing + song);
    EXPECT_EQ(rig.songsStarted, std::vector<QString>{song[0]});
}

TEST(OpenFiles, AnUnreadableSongIsRefusedWithTheSystemsReason)
{
    // Permission bits do not stop root from reading, so the refusal this test needs would never
    // happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    OpenRig rig;
    const QStringList song = rig.folder.songs({"Locked"});
    // Owner may write but not read, so opening the song for reading fails.
    QFile::setPermissions(song[0], QFileDevice::WriteOwner);
    const auto error = openFiles(rig.model, song);
    ASSERT_TRUE(error.has_value());
    // Only the fixed prefix is compared; the system's reason after the colon depends on the
    // platform.
    EXPECT_TRUE(error->startsWith(QStringLiteral("The file \"%1\" cannot be read: ").arg(song[0])))
        << error->toStdString();
    EXPECT_EQ(rig.fileNames(), rig.existing);
    EXPECT_TRUE(rig.songsStarted.empty());
}
