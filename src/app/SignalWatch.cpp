/*
 * Carries SIGTERM, SIGINT and SIGHUP to the event loop through a nonblocking socket pair. The
 * handler writes the signal number as one byte to one end, and a socket notifier on the other end
 * makes readSignal emit once per byte.
 */
#include "SignalWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

// Global because the handler receives no object; -1 marks an end as closed.
int g_pipe[2] = {-1, -1};
constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing but write(2) is safe here; a full pipe only loses a repeat.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

SignalWatch::SignalWatch(QObject* parent) : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and the signals keep their previous
    // actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : Watched)
        sigaction(number, &action, nullptr);
}

SignalWatch::~SignalWatch()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    // Default actions come back before the ends close, so no handler writes to a closed
    // descriptor.
    for (int number : Watched)
        sigaction(number, &action, nullptr);
    if (g_pipe[0] >= 0) ::close(g_pipe[0]);
    if (g_pipe[1] >= 0) ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalWatch::readSignal()
{
    unsigned char byte = 0;
    // Reads until the nonblocking socket is empty, so signals that arrive together give one emit
    // each.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}

} // namespace velmora
