// The real application, as a desktop's logout or a service manager ends it.
#include "PlaylistFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Whether the process has its own handler for `signal` (the "SigCgt" mask of
// /proc/<pid>/status): until it has, a SIGTERM would simply kill it.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signal - 1)) & 1;
    }
    return false;
}

// A folder of its own for the application: the executable (hard-linked, or
// copied where that is not possible) with links to the folders it reads
// beside it, so "playlist.xmp" is written here and not beside the build's copy.
bool installInto(const QString& folder)
{
    const QDir runtime(QStringLiteral(VELMORA_RUNTIME_DIR));
    const QString exe = runtime.filePath(QStringLiteral("velmora"));
    const QString target = QDir(folder).filePath(QStringLiteral("velmora"));
    if (::link(QFile::encodeName(exe).constData(), QFile::encodeName(target).constData()) != 0 &&
        !QFile::copy(exe, target))
        return false;
    for (const QString& sub : runtime.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!QFile::link(runtime.filePath(sub), QDir(folder).filePath(sub))) return false;
    return true;
}

} // namespace

TEST(Application, TerminationSignalsCloseItTheNormalWayAndSaveSettingsAndPlaylist)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir home;
        QTemporaryDir installed(QStringLiteral(VELMORA_RUNTIME_DIR "/../signal-test-XXXXXX"));
        ASSERT_TRUE(installInto(installed.path()));
        const QString playlist = installed.filePath(QStringLiteral("playlist.xmp"));
        ASSERT_FALSE(QFile::exists(playlist));

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Files opened by the developer's own starts must not come here.
        env.insert(QStringLiteral("VELMORA_INSTANCE_SOCKET"),
                   home.filePath(QStringLiteral("copy")));
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(home.path()); // started from elsewhere
        app.start(installed.filePath(QStringLiteral("velmora")), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return catches(app.processId(), signal); }, 30000));
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(app.waitForFinished(30000)) << signal;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(app.exitCode(), 0) << signal;

        QSettings store(home.filePath(QStringLiteral("config/Quorvane/Velmora.conf")),
                        QSettings::IniFormat);
        EXPECT_EQ(store.allKeys().size(), 14) << signal;
        // The first run's playlist (the demo songs) is kept for the next run.
        const velmora::PlaylistReadResult saved = velmora::readPlaylistFile(playlist);
        EXPECT_EQ(saved.status, velmora::PlaylistReadStatus::Complete) << signal;
        EXPECT_EQ(saved.entries.size(), QDir(QStringLiteral(VELMORA_RUNTIME_DIR "/songs"))
                                            .entryList({QStringLiteral("*.xms")}, QDir::Files)
                                            .size())
            << signal;
        EXPECT_FALSE(saved.entries.isEmpty()) << signal;
    }
}
