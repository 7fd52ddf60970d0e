#include "ReplacementFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmora {

namespace {

// The system's own text for an error number, as the user's locale spells it.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not an ordinary file");
}

QString notOrdinary(const char* verb, const QString& path, mode_t mode)
{
    return QStringLiteral("%1 \"%2\": it is %3, not an ordinary file.")
        .arg(QLatin1String(verb), path, kindOf(mode));
}

FileReadResult readFailed(QString message)
{
    FileReadResult result;
    result.error = std::move(message);
    return result;
}

// Linux gives up on a chain of links at 40 as well.
constexpr int MaxLinkHops = 40;

} // namespace

std::optional<QString> specialFileKind(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    return kindOf(st.st_mode);
}

FileReadResult readRegularFile(const QString& path, qint64 maxBytes)
{
    // O_NONBLOCK: opening a pipe must not wait for a writer that never comes.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than "No such
        // device or address".
        if (const auto kind = specialFileKind(path)) {
            return readFailed(QStringLiteral("Cannot open \"%1\": it is %2, not an ordinary file.")
                                  .arg(path, *kind));
        }
        return readFailed(QStringLiteral("Cannot open \"%1\": %2").arg(path, systemError(error)));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        return readFailed(QStringLiteral("Cannot open \"%1\": %2").arg(path, systemError(errno)));
    }
    if (!S_ISREG(st.st_mode)) return readFailed(notOrdinary("Cannot open", path, st.st_mode));

    const QString tooLarge = QStringLiteral("\"%1\" is too large to be read (more than %2 bytes).")
                                 .arg(path)
                                 .arg(maxBytes);
    if (st.st_size > maxBytes) return readFailed(tooLarge);

    FileReadResult result;
    result.bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == result.bytes.size()) {
            // The file grew since it was measured: read on, but never past the limit.
            if (filled > maxBytes) return readFailed(tooLarge);
            result.bytes.resize(std::min<qint64>(qint64(filled) * 2, maxBytes + 1));
        }
        const ssize_t n =
            ::read(fd, result.bytes.data() + filled, size_t(result.bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return readFailed(
                QStringLiteral("Cannot read \"%1\": %2").arg(path, systemError(errno)));
        }
        if (n == 0) break;
        filled += n;
    }
    if (filled > maxBytes) return readFailed(tooLarge);
    result.bytes.truncate(filled);
    return result;
}

ReplacementFile::ReplacementFile(QString path) : m_path(std::move(path)) {}

ReplacementFile::~ReplacementFile()
{
    cancel();
}

std::optional<QString> ReplacementFile::open()
{
    cancel();
    // Through links to the file they name, so that a link stays a link.
    QFileInfo target(m_path);
    for (int hops = 0; target.isSymLink(); ++hops) {
        if (hops == MaxLinkHops) {
            return QStringLiteral("Cannot save \"%1\": %2").arg(m_path, systemError(ELOOP));
        }
        target.setFile(target.symLinkTarget());
    }
    m_target = QFile::encodeName(target.filePath());

    struct stat existing
    {
    };
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    // Renaming over a device node or a pipe would put a plain file in its place,
    // and over a folder it fails with a puzzling message; neither is a song.
    if (exists && !S_ISREG(existing.st_mode))
        return notOrdinary("Cannot save", m_path, existing.st_mode);

    const QByteArray folder = QFile::encodeName(target.path());
    const QByteArray name = QFile::encodeName(target.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, so that a crash mid-write leaves nothing that looks like a song.
        m_temporary = folder + "/." + name + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST) break;
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return QStringLiteral("Cannot create \"%1\": %2").arg(m_path, systemError(error));
    }
    // The new version keeps the old one's permissions; a file system that has
    // none to set is no reason to fail the save.
    if (exists) (void)::fchmod(m_fd, existing.st_mode & 07777);
    return std::nullopt;
}

std::optional<QString> ReplacementFile::write(QByteArrayView bytes)
{
    if (m_fd < 0) return QStringLiteral("Cannot write \"%1\": it is not open.").arg(m_path);
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that makes no progress without an error number is a full
            // device as well.
            const int error = n < 0 ? errno : ENOSPC;
            cancel();
            return QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemError(error));
        }
        data += n;
        left -= n;
    }
    return std::nullopt;
}

std::optional<QString> ReplacementFile::commit()
{
    if (m_fd < 0) return QStringLiteral("Cannot save \"%1\": it is not open.").arg(m_path);
    // Some file systems report a full disk only when the data goes out, which is
    // at fsync or close; either one failing means the new version is not whole.
    // Only a file system that cannot sync at all is not an error.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        const int error = errno;
        cancel();
        return QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemError(error));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        cancel();
        return QStringLiteral("Cannot write \"%1\": %2").arg(m_path, systemError(error));
    }
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        cancel();
        return QStringLiteral("Cannot save \"%1\": %2").arg(m_path, systemError(error));
    }
    m_temporary.clear();
    return std::nullopt;
}

void ReplacementFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

std::optional<QString> replaceRegularFile(const QString& path, QByteArrayView bytes)
{
    ReplacementFile file(path);
    if (auto error = file.open()) return error;
    if (auto error = file.write(bytes)) return error;
    return file.commit();
}

} // namespace velmora
