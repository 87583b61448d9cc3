#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler.
volatile sig_atomic_t PipeWriteEnd = -1;

void Handler(int Signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(Signal);
    // A full pipe already holds a signal the loop has yet to see.
    [[maybe_unused]] const ssize_t written = ::write(PipeWriteEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* Parent)
    : QObject(Parent)
{
    Q_ASSERT(PipeWriteEnd < 0);
    if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("cannot make the pipe for termination signals");
    PipeWriteEnd = Pipe[1];
    Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);

    struct sigaction action = {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // Calls a signal interrupts go on, so no file work fails half way for it.
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : Handled)
        ::sigaction(signal, &action, nullptr);
    PipeWriteEnd = -1;
    ::close(Pipe[0]);
    ::close(Pipe[1]);
}

void TerminationSignals::ReadPipe()
{
    unsigned char numbers[16];
    const ssize_t got = ::read(Pipe[0], numbers, sizeof numbers);
    if (got <= 0)
        return;
    CaughtMark = true;
    Q_EMIT Received(numbers[got - 1]);
}
