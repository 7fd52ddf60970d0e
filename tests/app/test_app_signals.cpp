// The real application, as a desktop's logout or a service manager ends it.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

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

} // namespace

TEST(Application, TerminationSignalsCloseItTheNormalWayAndSaveTheSettings)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir home;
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
        app.start(QStringLiteral(VELMORA_RUNTIME_DIR "/velmora"), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return catches(app.processId(), signal); }, 30000));
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(app.waitForFinished(30000)) << signal;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(app.exitCode(), 0) << signal;
        QSettings store(home.filePath(QStringLiteral("config/Quorvane/Velmora.conf")),
                        QSettings::IniFormat);
        EXPECT_EQ(store.allKeys().size(), 13) << signal;
    }
}
