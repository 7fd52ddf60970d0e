#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace velmora::testing {

// A file system of a few pages, mounted on a temporary folder, to write onto a
// really full disk. Mounting needs root with CAP_SYS_ADMIN (as in the project's
// containers); without it mounted() is false and reason() says why, so the test
// can skip with that reason. The mount goes when the object does.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 64)
    {
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("velmora-test", where.constData(), "tmpfs", 0, options.constData()) == 0) {
            m_mounted = true;
        } else {
            m_reason = QStringLiteral("cannot mount a small file system here: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~SmallFileSystem()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& reason() const { return m_reason; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes every byte that is left, so the next write of any size fails with
    // ENOSPC. Returns whether it got there.
    bool fill() const
    {
        const QByteArray path = QFile::encodeName(filePath(QStringLiteral("filler")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const QByteArray chunk(4096, 'f');
        int error = 0;
        for (;;) {
            if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0) {
                error = errno;
                break;
            }
        }
        // Then the last bytes of a partly used page.
        while (::write(fd, "f", 1) == 1) {
        }
        ::close(fd);
        return error == ENOSPC;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace velmora::testing
