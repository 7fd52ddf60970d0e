/*
 * Checks where the editor's file dialogs start. songFolderToOpen chooses the bound song's folder,
 * otherwise the runtime folder's "songs" subfolder when it exists, otherwise the runtime folder
 * itself. songFolderToSave starts from the same choice but offers the home folder when an unbound
 * choice is not writable or lies in an installed copy, which is marked by an InstalledCopyMarker
 * file in the runtime folder.
 */
#include "SongFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

// Where the editor's file dialogs open: a new song is never offered a folder
// where its save would fail, as under an installed copy's system folder.
TEST(SongFolders, OpenWhereTheSongsAreAndSaveOnlyWhereTheyCanBeWritten)
{
    QTemporaryDir withDemos;
    ASSERT_TRUE(QDir(withDemos.path()).mkpath("songs"));
    QTemporaryDir withoutDemos;
    // An installed copy whose folders the user could write (root): never offered.
    QTemporaryDir writableInstall;
    ASSERT_TRUE(QDir(writableInstall.path()).mkpath("songs"));
    {
        // The empty marker file is enough to make the runtime folder count as an installed copy;
        // the QFile closes at the end of the block.
        QFile marker(QDir(writableInstall.path()).filePath(InstalledCopyMarker));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const QString installedDemos = QDir(writableInstall.path()).filePath("songs");
    const QString demos = QDir(withDemos.path()).filePath("songs");
    const QString bound = "/media/band/set/waltz.xms";
    const QString home = "/home/ana";

    struct Case
    {
        const char* name;
        QString boundFile;
        QString runtimeDir;
        bool writable;
        QString toOpen;
        QString toSave;
    };
    // In "bound song" the callback answers false, yet the save still starts in the bound file's
    // folder. The last case answers true and still gets home, because of the marker.
    const Case cases[] = {
        {"bound song", bound, withDemos.path(), false, "/media/band/set", "/media/band/set"},
        {"demo songs", "", withDemos.path(), true, demos, demos},
        {"installed demo songs", "", withDemos.path(), false, demos, home},
        {"no demo songs", "", withoutDemos.path(), true, withoutDemos.path(), withoutDemos.path()},
        {"installed, no demo songs", "", withoutDemos.path(), false, withoutDemos.path(), home},
        {"installed copy writable by root", "", writableInstall.path(), true, installedDemos, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        // Records each folder it is asked about, so the test can check which folder was probed.
        const WritableFolder writable = [&](const QString& folder) {
            asked << folder;
            return c.writable;
        };
        EXPECT_EQ(songFolderToOpen(c.boundFile, c.runtimeDir), c.toOpen);
        EXPECT_EQ(songFolderToSave(c.boundFile, c.runtimeDir, writable, home), c.toSave);
        // Without a bound file and outside the marked install, exactly one folder is probed: the
        // one songFolderToOpen chose.
        if (c.boundFile.isEmpty() && c.runtimeDir != writableInstall.path()) {
            EXPECT_EQ(asked, QStringList{c.toOpen});
        }
    }
}
