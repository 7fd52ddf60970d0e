#include "QStringPrinter.h"
#include "ReplacementFile.h"
#include "SmallFileSystem.h"
#include "SongFile.h"
#include "SongRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::testing;

// How songs, playlists and settings reach the disk: only ordinary files are read
// or replaced, a failure keeps the old file and says what the system said.

namespace {

const TSong Song = {tempo(0, 1, 90), lyric(1, 1, "line")};
const SongProperties Props{"Title", "", ""};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t typeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & S_IFMT;
}

// A Unix socket bound to the path, kept open while it lives.
class BoundSocket
{
public:
    explicit BoundSocket(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (m_fd < 0 || native.size() >= qsizetype(sizeof(address.sun_path))) return;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

class ReplacementFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList everythingIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }
};

} // namespace

// A save never puts a plain file in the place of a folder, device, pipe or socket,
// and a read neither waits on a pipe nor reads a device.
TEST_F(ReplacementFileTest, OnlyOrdinaryFilesAreReadOrReplaced)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xms"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.xms")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(path("pipe.xms"), path("link-to-pipe.xms")));
    const BoundSocket socket(path("socket.xms"));
    ASSERT_TRUE(socket.bound());

    struct Case
    {
        const char* name;
        const char* kind;
        mode_t type; // of the path itself, which must stay as it was
    };
    const Case cases[] = {
        {"folder.xms", "a folder", S_IFDIR},
        {"pipe.xms", "a pipe", S_IFIFO},
        {"link-to-pipe.xms", "a pipe", S_IFLNK},
        {"socket.xms", "a socket", S_IFSOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(c.name);
        const auto saved = writeSongFile(target, Props, Song);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(*saved, QStringLiteral("Cannot save \"%1\": it is %2, not an ordinary file.")
                              .arg(target, QLatin1String(c.kind)));
        EXPECT_EQ(typeOf(target), c.type);

        TSong song = Song;
        SongProperties props = Props;
        const auto read = readSongForPlayback(target, song, props);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, QStringLiteral("Cannot open \"%1\": it is %2, not an ordinary file.")
                             .arg(target, QLatin1String(c.kind)));
        EXPECT_EQ(song, Song);
    }
    // Nothing was left behind by the refused saves.
    EXPECT_EQ(everythingIn(dir.path()).size(), 4);
}

// The reported fault: a device node was replaced by a plain file, and the save
// reported success.
TEST_F(ReplacementFileTest, ADeviceNodeIsNeitherReplacedNorRead)
{
    const QString node = path("null.xms");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot create a device node here: " << std::strerror(errno);
    const auto saved = writeSongFile(node, Props, Song);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(
        *saved,
        QStringLiteral("Cannot save \"%1\": it is a device, not an ordinary file.").arg(node));
    EXPECT_EQ(typeOf(node), mode_t(S_IFCHR));
    EXPECT_EQ(everythingIn(dir.path()), QStringList{"null.xms"});

    const FileReadResult read = readRegularFile(node, 100);
    EXPECT_EQ(
        read.error,
        QStringLiteral("Cannot open \"%1\": it is a device, not an ordinary file.").arg(node));
}

// The reported fault: "Cannot write ...: Unknown error". What is more, a file
// system that fills up while the file is flushed used to get an empty file and a
// report of success.
TEST_F(ReplacementFileTest, AFullDiskIsReportedAsSuchAndKeepsTheOldFile)
{
    const SmallFileSystem disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    const QString target = disk.filePath("song.xms");
    ASSERT_EQ(writeSongFile(target, Props, Song), std::nullopt);
    const QByteArray before = contents(target);
    ASSERT_TRUE(disk.fill());

    TSong longer = Song;
    for (int i = 2; i < 200; ++i)
        longer.push_back(lyric(i, 1, "a line long enough to need a page of its own"));
    const auto error = writeSongFile(target, Props, longer);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, QStringLiteral("Cannot write \"%1\": No space left on device").arg(target));
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(everythingIn(QFileInfo(target).path()), (QStringList{"filler", "song.xms"}));
}

TEST_F(ReplacementFileTest, ALinkStaysALinkAndTheFileKeepsItsPermissions)
{
    const QString real = path("real.xms");
    ASSERT_EQ(writeSongFile(real, Props, {}), std::nullopt);
    ASSERT_TRUE(
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(QStringLiteral("real.xms"), path("link.xms"))); // relative

    ASSERT_EQ(writeSongFile(path("link.xms"), Props, Song), std::nullopt);
    EXPECT_EQ(typeOf(path("link.xms")), mode_t(S_IFLNK));
    EXPECT_EQ(contents(real), encodeSongFile(Props, Song));
    EXPECT_EQ(QFile::permissions(real) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(everythingIn(dir.path()), (QStringList{"link.xms", "real.xms"}));
}
