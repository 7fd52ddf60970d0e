#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <filesystem>
#include <functional>
#include <string>

#include <net/if.h>

namespace velmora::testing {

// Link discovers peers by multicast on every interface: its tests run only in
// a network namespace whose one interface is loopback (see netns-loopback),
// and skip anywhere else rather than reach a real network.
inline bool onlyLoopback()
{
    struct if_nameindex* names = if_nameindex();
    if (!names) return false;
    bool loopbackOnly = true;
    int count = 0;
    for (struct if_nameindex* n = names; n->if_index != 0; ++n, ++count)
        loopbackOnly = loopbackOnly && QByteArray(n->if_name) == "lo";
    if_freenameindex(names);
    return loopbackOnly && count == 1;
}

#define VELMORA_REQUIRE_LOOPBACK_ONLY()                                                            \
    do {                                                                                           \
        if (!velmora::testing::onlyLoopback())                                                     \
            GTEST_SKIP()                                                                           \
                << "not in a loopback-only network namespace (run through netns-loopback)";        \
    } while (false)

// The UDP sockets this process holds: its socket descriptors that the
// namespace's UDP tables list.
inline int udpSocketsOfThisProcess()
{
    QSet<QByteArray> inodes;
    for (const QString& name :
         {QStringLiteral("/proc/self/net/udp"), QStringLiteral("/proc/self/net/udp6")}) {
        QFile table(name);
        if (!table.open(QIODevice::ReadOnly)) continue;
        table.readLine(); // the header
        while (!table.atEnd()) {
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            if (fields.size() > 9) inodes.insert(fields[9]);
        }
    }
    int count = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        const std::string prefix = "socket:[";
        if (error || target.rfind(prefix, 0) != 0) continue;
        const std::string inode = target.substr(prefix.size(), target.size() - prefix.size() - 1);
        if (inodes.contains(QByteArray::fromStdString(inode))) ++count;
    }
    return count;
}

// Runs the event loop until `done` holds or `ms` have passed; tells which.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace velmora::testing
