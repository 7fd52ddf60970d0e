// A later start handing its files to the copy that runs.

#include "QStringPrinter.h"
#include "RunningCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// The sender blocks the way a real start does, so it runs on a thread of its
// own while this one runs the receiving copy's event loop.
HandOver handOverWhileServing(const QString& name, const QStringList& files,
                              std::chrono::milliseconds wait = 5s)
{
    // launch::async forces a thread of its own. Capturing by reference holds because sent.get()
    // below waits for that thread before this function returns.
    auto sent = std::async(std::launch::async, [&] { return handOverFiles(name, files, wait); });
    // Polls the future without blocking, so this thread's event loop keeps turning and the server
    // can accept and answer. The poll gives up after 20 s.
    const bool done =
        QTest::qWaitFor([&] { return sent.wait_for(0ms) == std::future_status::ready; }, 20000);
    EXPECT_TRUE(done);
    return sent.get();
}

// What a copy that crashed leaves: the socket's file, with nobody listening.
void leaveSocketFileBehind(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less than the path's size, so the zero-initialised address keeps a terminating zero
    // after the copied name.
    ASSERT_LT(std::size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // bind creates the socket's file. Closing without listen or unlink leaves that file behind
    // with nobody on it.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// Each test gets a fresh temporary folder holding the socket name, so tests never share a name.
// dir is declared first because name is built from it.
struct Socket
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("copy"));
};

} // namespace

TEST(RunningCopy, FilesReachTheReceiverExactlyAndInOrder)
{
    Socket socket;
    RunningCopyServer server;
    ASSERT_TRUE(server.listen(socket.name));
    std::vector<QStringList> received;
    server.deliverTo([&](const QStringList& files) { received.push_back(files); });

    // A non-ASCII name and one with a newline show that names cross whole and unsplit.
    const QStringList first{QString::fromUtf8("/home/ann/Lieder/Schöne Nacht.xms"),
                            QStringLiteral("/tmp/with\nnewline.xms"),
                            QStringLiteral("/tmp/list.xmp")};
    const QStringList second{QStringLiteral("/tmp/again.xms")};
    EXPECT_EQ(handOverWhileServing(socket.name, first), HandOver::Delivered);
    EXPECT_EQ(handOverWhileServing(socket.name, second), HandOver::Delivered);
    // Two handovers give two separate lists in arrival order, never one merged list.
    EXPECT_EQ(received, (std::vector<QStringList>{first, second}));
}

TEST(RunningCopy, FilesThatArriveWhileTheWindowsAreMadeWaitForThem)
{
    Socket socket;
    RunningCopyServer server;
    ASSERT_TRUE(server.listen(socket.name));
    // The sender gets its receipt at once, before anything can take the files.
    EXPECT_EQ(handOverWhileServing(socket.name, {"/a.xms"}), HandOver::Delivered);
    EXPECT_EQ(handOverWhileServing(socket.name, {"/b.xmp"}), HandOver::Delivered);

    std::vector<QStringList> received;
    // Setting the receiver hands over every list that waited, in arrival order. They are checked
    // right after with no event loop run in between.
    server.deliverTo([&](const QStringList& files) { received.push_back(files); });
    EXPECT_EQ(received, (std::vector<QStringList>{{"/a.xms"}, {"/b.xmp"}}));
}

TEST(RunningCopy, WithoutARunningCopyTheStartOpensItsOwnWindow)
{
    Socket socket;
    // With nothing listening at the name, the sender reports NoRunningCopy on its own. No serving
    // thread is needed.
    EXPECT_EQ(handOverFiles(socket.name, {"/a.xms"}, 2s), HandOver::NoRunningCopy);
}

TEST(RunningCopy, ACopyThatDoesNotAnswerIsNotTakenForDelivered)
{
    Socket socket;
    QLocalServer mute; // takes connections, never reads
    ASSERT_TRUE(mute.listen(socket.name));
    // A short wait keeps this test quick. An accepted connection alone does not count as
    // Delivered.
    EXPECT_EQ(handOverWhileServing(socket.name, {"/a.xms"}, 300ms), HandOver::NoAnswer);
}

TEST(RunningCopy, TheNameOfACrashedCopyIsTakenOverButALiveOneIsNot)
{
    Socket socket;
    leaveSocketFileBehind(socket.name);
    ASSERT_TRUE(QFileInfo::exists(socket.name));

    RunningCopyServer first;
    // The first server takes the name over despite the leftover file. The second fails because the
    // first is now live on it.
    EXPECT_TRUE(first.listen(socket.name));
    RunningCopyServer second;
    EXPECT_FALSE(second.listen(socket.name));
    std::vector<QStringList> received;
    first.deliverTo([&](const QStringList& files) { received.push_back(files); });
    EXPECT_EQ(handOverWhileServing(socket.name, {"/a.xms"}), HandOver::Delivered);
    EXPECT_EQ(received, (std::vector<QStringList>{{"/a.xms"}}));
}

TEST(RunningCopy, ForeignOrOversizedRequestsAreDroppedWithoutDelivery)
{
    Socket socket;
    RunningCopyServer server;
    ASSERT_TRUE(server.listen(socket.name));
    std::vector<QStringList> received;
    server.deliverTo([&](const QStringList& files) { received.push_back(files); });

    // The first request is plain HTTP, foreign to the server. The second is the one this test
    // names too long.
    const QByteArray tooLong = QByteArray("VLM1") + QByteArray::fromHex("7fffffff");
    for (const QByteArray& request : {QByteArray("GET / HTTP/1.0\r\n\r\n"), tooLong}) {
        QLocalSocket client;
        client.connectToServer(socket.name);
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(request);
        client.flush();
        // The server closes the connection without writing a reply, which the next check sees as
        // no bytes available.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(client.bytesAvailable(), 0);
    }
    // Neither request reached the receiver.
    EXPECT_TRUE(received.empty());
    // And the server still serves.
    EXPECT_EQ(handOverWhileServing(socket.name, {"/a.xms"}), HandOver::Delivered);
}
