// The playlist kept between runs: where it lives, the first run, and a broken
// file surviving a start and an exit.

#include "AutomaticPlaylist.h"
#include "PlaylistRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

// An executable's folder and a per-user data folder, both empty.
struct Install
{
    QTemporaryDir root;
    QString appDir = root.filePath("bin");
    QString dataDir = root.filePath("home/.local/share/Velmora"); // created by the save
    Install() { QDir().mkpath(appDir); }

    QString path(bool appDirWritable) const
    {
        return automaticPlaylistPath(
            appDir, [appDirWritable](const QString&) { return appDirWritable; }, dataDir);
    }
    QString beside() const { return appDir + "/playlist.xmp"; }
    void addDemoSongs(const QStringList& names) const
    {
        QDir().mkpath(appDir + "/songs");
        for (const QString& n : names)
            writeBytes(appDir + "/songs/" + n, "<Velmora_Song></Velmora_Song>");
    }
};

TEST(AutomaticPlaylistPath, BesideTheExecutableUnlessThatFolderIsNotWritable)
{
    Install install;
    EXPECT_EQ(install.path(true), install.beside());
    EXPECT_EQ(install.path(false), install.dataDir + "/playlist.xmp");

    // The real folder test: a folder we made is writable, a missing one is not.
    EXPECT_EQ(automaticPlaylistPath(install.appDir, isWritableFolder, install.dataDir),
              install.beside());
    EXPECT_EQ(
        automaticPlaylistPath(install.root.filePath("gone"), isWritableFolder, install.dataDir),
        install.dataDir + "/playlist.xmp");
}

TEST(AutomaticPlaylistPath, AnInstalledCopyNeverKeepsItBesideTheExecutable)
{
    // Its folder may well be writable (root, or an installation into the user's
    // own folders): the installation's marker decides, not the permissions.
    Install install;
    EXPECT_EQ(automaticPlaylistPath(install.appDir, keepsFilesBeside, install.dataDir),
              install.beside());
    writeBytes(install.appDir + "/" + InstalledCopyMarker, "installed");
    EXPECT_TRUE(isWritableFolder(install.appDir));
    EXPECT_EQ(automaticPlaylistPath(install.appDir, keepsFilesBeside, install.dataDir),
              install.dataDir + "/playlist.xmp");
    // Without a writable folder it is the data folder anyway.
    EXPECT_FALSE(keepsFilesBeside(install.root.filePath("gone")));
}

TEST(AutomaticPlaylist, AReadOnlyInstallKeepsTheListInTheDataFolder)
{
    Install install;
    const QString path = install.path(false);
    {
        PlaylistRig firstRun;
        firstRun.model.AddLabelClick({"/s/kept.xms"});
        ASSERT_EQ(saveAutomaticPlaylist(firstRun.model, path), std::nullopt);
    }
    EXPECT_TRUE(QFile::exists(install.dataDir + "/playlist.xmp"));
    EXPECT_FALSE(QFile::exists(install.beside()));

    PlaylistRig nextRun;
    EXPECT_EQ(loadAutomaticPlaylist(nextRun.model, install.appDir, path), std::nullopt);
    EXPECT_EQ(nextRun.fileNames(), QStringList{"/s/kept.xms"});
}

TEST(AutomaticPlaylist, AReadOnlyInstallStartsFromAListLeftBesideTheExecutable)
{
    Install install;
    install.addDemoSongs({"Demo.xms"});
    PlaylistRig earlier;
    earlier.model.AddLabelClick({"/s/old.xms"});
    ASSERT_EQ(earlier.model.SavePlayList(install.beside()), std::nullopt);

    PlaylistRig rig;
    EXPECT_EQ(loadAutomaticPlaylist(rig.model, install.appDir, install.path(false)), std::nullopt);
    EXPECT_EQ(rig.fileNames(), QStringList{"/s/old.xms"});
}

TEST(AutomaticPlaylist, TheFirstRunOffersTheDemoSongs)
{
    Install install;
    install.addDemoSongs({"Tempo Ladder.xms", "Evening Waltz.xms", "Tarantella.xms"});
    writeBytes(install.appDir + "/songs/notes.txt", "not a song");

    for (const bool writable : {true, false}) {
        PlaylistRig rig;
        EXPECT_EQ(loadAutomaticPlaylist(rig.model, install.appDir, install.path(writable)),
                  std::nullopt);
        EXPECT_EQ(rig.displayNames(), (QStringList{"Evening Waltz", "Tarantella", "Tempo Ladder"}));
        EXPECT_EQ(rig.fileNames().first(),
                  QDir(install.appDir).absoluteFilePath("songs/Evening Waltz.xms"));
    }

    // Once a playlist exists, even an empty one, the demo songs are not added again.
    PlaylistRig emptied;
    ASSERT_EQ(saveAutomaticPlaylist(emptied.model, install.path(true)), std::nullopt);
    PlaylistRig rig;
    EXPECT_EQ(loadAutomaticPlaylist(rig.model, install.appDir, install.path(true)), std::nullopt);
    EXPECT_EQ(rig.model.rowCount(), 0);
}

TEST(AutomaticPlaylist, TheShippedDemoSongsPlayOneAfterAnother)
{
    const QStringList songs = demoSongs(QStringLiteral(VELMORA_RUNTIME_DIR));
    ASSERT_EQ(songs.size(), 3) << "the build copies data/songs beside the executable";
    PlaylistRig rig;
    rig.model.AddLabelClick(songs);

    for (int i = 0; i < songs.size(); ++i) {
        rig.model.NextLabelClick();
        EXPECT_EQ(rig.player.CurrentSongFile(), songs[i]);
        EXPECT_EQ(rig.clock.playMode(), PlayMode::Song);
        EXPECT_TRUE(rig.model.row(i).playing);
    }
    EXPECT_TRUE(rig.playErrors.empty()) << rig.playErrors.front().toStdString();
}

TEST(AutomaticPlaylist, ABrokenFileSurvivesAStartAndAnExitAsItsBackup)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"not XML", "this is not a playlist"},
        {"a faulty Song",
         "<Velmora_PlayList><Song File_Name=\"/s/1.xms\" Display_Name=\"1\"></Song>"
         "<Song File_Name=\"/s/2.xms\"></Song>"
         "<Song File_Name=\"/s/3.xms\" Display_Name=\"3\"></Song></Velmora_PlayList>"},
    };
    for (const auto& [name, broken] : cases) {
        SCOPED_TRACE(name);
        Install install;
        install.addDemoSongs({"Demo.xms"});
        const QString path = install.path(true);
        const QString backup = path + ".bak";
        writeBytes(path, broken);
        writeBytes(backup, "an older backup");

        PlaylistRig rig;
        const auto shown = loadAutomaticPlaylist(rig.model, install.appDir, path);
        ASSERT_TRUE(shown.has_value());
        EXPECT_TRUE(shown->contains(backup)) << shown->toStdString();
        EXPECT_EQ(contentsOf(backup), broken);
        // No demo songs over the user's list: the rows are what the file gave.
        for (const QString& f : rig.fileNames())
            EXPECT_TRUE(f.startsWith("/s/")) << f.toStdString();

        rig.model.AddLabelClick({"/s/added later.xms"});
        EXPECT_EQ(saveAutomaticPlaylist(rig.model, path), std::nullopt);
        EXPECT_EQ(contentsOf(backup), broken);

        // The next start reads the saved list without a message.
        PlaylistRig next;
        EXPECT_EQ(loadAutomaticPlaylist(next.model, install.appDir, path), std::nullopt);
        EXPECT_EQ(next.model.entries(), rig.model.entries());
    }
}

// A pipe where the list should be is neither waited on at start-up nor copied,
// and the exit does not put a file in its place.
TEST(AutomaticPlaylist, APipeInTheListsPlaceIsLeftAlone)
{
    Install install;
    const QString path = install.path(true);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    PlaylistRig rig;
    const auto shown = loadAutomaticPlaylist(rig.model, install.appDir, path);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->contains("no copy of it could be kept")) << shown->toStdString();
    EXPECT_TRUE(shown->contains("it is a pipe, not an ordinary file")) << shown->toStdString();
    EXPECT_FALSE(QFile::exists(path + ".bak"));

    const auto saved = saveAutomaticPlaylist(rig.model, path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->contains("it is a pipe")) << saved->toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo(path).isFile());
}

TEST(AutomaticPlaylist, AFailedSaveAtExitIsReported)
{
    Install install;
    const QString blocker = install.root.filePath("home");
    writeBytes(blocker, "a file where the data folder should be");
    PlaylistRig rig;
    rig.model.AddLabelClick({"/s/a.xms"});

    const auto error = saveAutomaticPlaylist(rig.model, install.path(false));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains("could not be saved")) << error->toStdString();

    // And where the folder exists but the file cannot be replaced.
    QDir().mkpath(install.appDir + "/playlist.xmp");
    const auto blocked = saveAutomaticPlaylist(rig.model, install.path(true));
    ASSERT_TRUE(blocked.has_value());
    EXPECT_TRUE(blocked->contains(install.beside())) << blocked->toStdString();
}

} // namespace
