#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace velmora {

// One Velmora per user takes the files that later starts are given: a file
// opened from the file manager while Velmora runs goes to the running window
// instead of opening a second full-screen one. A start without files still
// opens a copy of its own (two copies may follow each other's beat).

// The local socket's name: "velmora" in the user's runtime folder
// ($XDG_RUNTIME_DIR, private to the user), or else a name with the user's id in
// the temporary folder. $VELMORA_INSTANCE_SOCKET names another, which keeps
// tests apart from a running copy and from each other.
QString runningCopyName();

enum class HandOver
{
    Delivered,     // the running copy took the files
    NoRunningCopy, // nobody listens: this start opens its own window
    NoAnswer,      // somebody listens but did not take the files in time
};

// Sends the files to the copy listening at `name` and waits for its receipt.
HandOver handOverFiles(const QString& name, const QStringList& files,
                       std::chrono::milliseconds wait);

// The running copy's end. Files that arrive before there is somewhere to put
// them (the windows are still being made under the splash) are kept until
// deliverTo() is called; every sender gets its receipt at once.
class RunningCopyServer : public QObject
{
    Q_OBJECT
public:
    using Receiver = std::function<void(const QStringList& files)>;

    explicit RunningCopyServer(QObject* parent = nullptr);
    ~RunningCopyServer() override;

    // Starts listening at `name`. A name left behind by a copy that crashed is
    // taken over; one a live copy answers at is not. Returns whether this copy
    // listens now.
    bool listen(const QString& name);

    // From now on files go to `receiver`, the ones kept so far first.
    void deliverTo(Receiver receiver);

    // The largest request taken, far above any real list of paths.
    static constexpr qint64 MaxRequestBytes = 1 << 20;

private:
    void takeConnection();
    void readRequest(QLocalSocket* socket);
    void deliver(const QStringList& files);

    QLocalServer* m_server;
    Receiver m_receiver;
    QList<QStringList> m_kept;
};

} // namespace velmora
