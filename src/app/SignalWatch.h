#pragma once

#include <QObject>

class QSocketNotifier;

namespace velmora {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a service manager, Ctrl+C) into
// a signal on the user-interface thread, so that the application closes the
// normal way and saves what it saves at exit. The handler itself only writes
// one byte to a pipe; everything else happens when the event loop reads it.
class SignalWatch : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatch(QObject* parent = nullptr);
    ~SignalWatch() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace velmora
