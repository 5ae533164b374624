#include "StopSignals.h"

#include "core/runloop/RunFlags.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The write end of the notifier's socket pair, or -1: the handler may only use what is safe in
// a signal handler, so it writes one byte and the event loop does the rest.
std::atomic<int> wakeFd{-1};

void requestStop(int)
{
    const int savedErrno = errno;
    StopFlag.store(RunFlagOn);
    const int fd = wakeFd.load();
    if (fd >= 0)
        (void)::write(fd, "s", 1);
    errno = savedErrno;
}

} // namespace

void InstallStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // The handler stays: a second Ctrl+C while the run winds up must not end the process before
    // the history and the log are written. A hung process still ends with SIGKILL.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A parent may have started us with the signals blocked; blocked, a stop would wait unseen
    // until the run is over.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

TStopSignalNotifier::TStopSignalNotifier(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) == 0) {
        m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TStopSignalNotifier::Drain);
        wakeFd.store(m_fds[0]);
    }
    InstallStopSignalHandlers();
    // A signal that came while the program was starting, before anyone listened, is reported
    // once the event loop runs.
    if (StopFlag != RunFlagOff && m_fds[0] >= 0)
        (void)::write(m_fds[0], "s", 1);
}

TStopSignalNotifier::~TStopSignalNotifier()
{
    wakeFd.store(-1);
    for (const int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}

void TStopSignalNotifier::Drain()
{
    char bytes[16];
    while (::read(m_fds[1], bytes, sizeof bytes) > 0) {
    }
    emit Received();
}
