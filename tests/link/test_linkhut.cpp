#include "BeatClock.h"
#include "ClockLink.h"
#include "LinkSession.h"
#include "LinkTestSupport.h"
#include "ManualTicks.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <csignal>
#include <sys/prctl.h>

using namespace velmora;
using velmora::testing::waitUntil;

namespace {

class QuietVoice : public BeatVoice
{
public:
    void Stop() override {}
    void SetVolume(int) override {}
    bool Play() override { return true; }
    void SetDuration(quint32) override {}
    void SetInstrument(int) override {}
};

// LinkHut, the reference peer that comes with Link, in a terminal of its own
// (it reads single keys), on a JACK server with no sound card (it will not
// start without one).
class LinkHut
{
public:
    ~LinkHut()
    {
        if (m_hut.state() != QProcess::NotRunning) {
            press('q');
            if (!m_hut.waitForFinished(2000)) m_hut.kill();
            m_hut.waitForFinished(2000);
        }
        if (m_jack.state() != QProcess::NotRunning) {
            m_jack.terminate();
            if (!m_jack.waitForFinished(3000)) m_jack.kill();
            m_jack.waitForFinished(2000);
        }
    }

    static bool available()
    {
        for (const char* tool : {"LinkHut", "jackd", "jack_wait", "script"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) return false;
        return true;
    }

    bool start()
    {
        // Killed with this test, should a timeout end it: no server or
        // LinkHut is ever left behind.
        for (QProcess* process : {&m_jack, &m_hut})
            process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString server =
            QStringLiteral("velmora-test-%1").arg(QCoreApplication::applicationPid());
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), server);
        // Only the server started here: a client must never start one of its own.
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        m_jack.setProcessEnvironment(env);
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        // Long periods and a patient watchdog: on a busy machine the server
        // must not throw LinkHut out for a late cycle.
        m_jack.start(QStringLiteral("jackd"),
                     {QStringLiteral("-n"), server, QStringLiteral("-t"), QStringLiteral("10000"),
                      QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                      QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("4096")});
        if (!m_jack.waitForStarted(5000)) return false;
        QProcess wait;
        wait.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        wait.setProcessEnvironment(env);
        wait.start(QStringLiteral("jack_wait"),
                   {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("10")});
        // A server that gives up (no way to run here) ends the wait at once.
        waitUntil(
            [&] {
                return wait.state() == QProcess::NotRunning ||
                       m_jack.state() == QProcess::NotRunning;
            },
            15000);
        if (wait.state() != QProcess::NotRunning || wait.exitCode() != 0) {
            wait.kill();
            wait.waitForFinished(1000);
            return false;
        }

        m_hut.setProcessEnvironment(env);
        m_hut.setProcessChannelMode(QProcess::MergedChannels);
        m_hut.start(QStringLiteral("script"), {QStringLiteral("-qfec"), QStringLiteral("LinkHut"),
                                               QStringLiteral("/dev/null")});
        return m_hut.waitForStarted(5000) && waitUntil([&] { return tempo().has_value(); }, 5000);
    }

    // What went wrong, when something did.
    std::string story()
    {
        m_output += m_hut.readAll();
        return ("LinkHut: " + m_output.right(600) + "\njackd: " + m_jack.readAll().right(600))
            .toStdString();
    }

    void press(char key)
    {
        m_hut.write(QByteArray(1, key));
        m_hut.waitForBytesWritten(1000);
    }

    // Link on, as its last status line shows. The key is pressed again until
    // it is: a key that arrives before LinkHut reads single keys is lost.
    bool enableLink()
    {
        for (int attempt = 0; attempt < 10 && m_hut.state() == QProcess::Running; ++attempt) {
            if (status().value(0).trimmed() == "yes") return true;
            press('a');
            if (waitUntil([&] { return status().value(0).trimmed() == "yes"; }, 1000)) return true;
        }
        return false;
    }

    // The tempo its last status line shows.
    std::optional<double> tempo()
    {
        bool ok = false;
        const double bpm = status().value(4).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(bpm) : std::nullopt;
    }

private:
    // The fields of the last whole status line: enabled | peers | quantum |
    // start stop sync | tempo | beats | metro.
    QList<QByteArray> status()
    {
        m_output += m_hut.readAll();
        const QList<QByteArray> lines = m_output.split('\r');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QList<QByteArray> fields = line->split('|');
            bool ok = false;
            if (fields.size() >= 7) fields[4].trimmed().toDouble(&ok);
            if (ok) return fields;
        }
        return {};
    }

    QProcess m_jack;
    QProcess m_hut;
    QByteArray m_output;
};

} // namespace

// Against a program we did not write: Velmora and LinkHut meet, Velmora follows
// LinkHut's tempo keys, and LinkHut shows the tempo Velmora sets. Where LinkHut
// or its JACK server cannot run here, the test is skipped: it checks Velmora,
// not the machine's audio.
TEST(LinkHutPeer, VelmoraFollowsLinkHutsTempoAndLinkHutFollowsVelmoras)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    if (!LinkHut::available()) GTEST_SKIP() << "LinkHut, jackd, jack_wait or script is missing";
    velmora::testing::ManualTicks ticks;
    QuietVoice voice;
    BeatClock clock(ticks, voice, BeatSound{70, 30, 130});
    clock.SetTempo(100);
    LinkSession session;
    ClockLink link(clock, session);

    LinkHut hut;
    if (!hut.start()) GTEST_SKIP() << "LinkHut did not start here\n" << hut.story();
    if (!hut.enableLink()) // LinkHut starts with Link off
        GTEST_SKIP() << "LinkHut did not turn Link on\n" << hut.story();
    link.setWanted(true);
    ASSERT_TRUE(waitUntil([&] { return session.peers() == 1; }, 10000));
    // Whichever tempo the session they met in has, both show it.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto shown = hut.tempo();
            return shown && std::abs(*shown - session.tempo()) < 0.01 &&
                   clock.Tempo() == ClockLink::shownTempo(*shown);
        },
        3000));
    const double start = *hut.tempo();

    for (int i = 0; i < 5; ++i) {
        hut.press('e'); // one beat per minute faster
        waitUntil([] { return false; }, 150);
    }
    EXPECT_TRUE(waitUntil([&] { return clock.Tempo() == ClockLink::shownTempo(start + 5); }, 3000))
        << "Velmora shows " << clock.Tempo() << ", LinkHut " << hut.tempo().value_or(0);
    EXPECT_NEAR(session.tempo(), start + 5, 0.01);

    clock.SetTempo(77);
    EXPECT_TRUE(waitUntil([&] { return std::abs(hut.tempo().value_or(0) - 77.0) < 0.01; }, 3000))
        << "LinkHut shows " << hut.tempo().value_or(0);
}
