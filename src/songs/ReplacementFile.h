#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace velmora {

// Every file Velmora reads or writes (songs, playlists, settings) is an ordinary
// file in a folder. These helpers refuse anything else (a folder, a device, a
// pipe, a socket) with a message that says so, and report failures with the
// system's own error text ("No space left on device").

// What a path names when it is not an ordinary file: "a folder", "a device",
// "a pipe", "a socket"; nothing for an ordinary file or a path that names
// nothing. Symbolic links are followed.
std::optional<QString> specialFileKind(const QString& path);

struct FileReadResult
{
    QByteArray bytes;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// The whole content of an ordinary file of at most `maxBytes` bytes. Opening never
// waits (a pipe without a writer is refused, not waited for), and a file that grows
// while it is read is still cut at the limit.
FileReadResult readRegularFile(const QString& path, qint64 maxBytes);

// A new version of a file, written beside it and put in its place only when it is
// complete: until commit() succeeds the old file stays exactly as it was, and a
// failed or abandoned write leaves no temporary file behind. A symbolic link is
// followed, so the file it points to is replaced and the link stays. An existing
// file keeps its permissions; a new one gets the usual ones (0666 less the umask).
class ReplacementFile
{
public:
    explicit ReplacementFile(QString path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The path as given, for messages.
    const QString& fileName() const { return m_path; }

    // Each returns an error text for the user, or nothing on success. After an
    // error the temporary file is gone and the old file untouched.
    std::optional<QString> open();
    std::optional<QString> write(QByteArrayView bytes);
    std::optional<QString> commit();
    void cancel();

private:
    QString m_path;
    QByteArray m_target;    // the file that is replaced, links followed
    QByteArray m_temporary; // beside it, while open
    int m_fd = -1;
};

// open, write and commit in one step.
std::optional<QString> replaceRegularFile(const QString& path, QByteArrayView bytes);

} // namespace velmora
