/*
 * Serves the simulated boot loader through a pseudo-terminal. The constructor sets up a raw,
 * non-blocking master end. OnReadable hands every chunk read from it to Responder, or to Loader
 * when no Responder is set, and Send writes any reply back, at once or after a delay worked out
 * from the byte counts and PaceBitRate. LineFreeNs carries the time the imagined line becomes free
 * from one reply to the next, so paced replies queue behind each other.
 */
#include "SimBootPty.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

SimBootPty::SimBootPty(int BitRate, QObject* Parent) : QObject(Parent), PaceBitRate(BitRate)
{
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failed step leaves Master at -1, so IsOpen reports false and the destructor has no
    // descriptor to close.
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) {
        if (Master >= 0)
            ::close(Master);
        Master = -1;
        return;
    }
    SlavePath = QString::fromLocal8Bit(ptsname(Master));
    SlaveHold = ::open(ptsname(Master), O_RDWR | O_NOCTTY);
    termios Mode{};
    if (SlaveHold >= 0 && tcgetattr(SlaveHold, &Mode) == 0) {
        cfmakeraw(&Mode);
        tcsetattr(SlaveHold, TCSANOW, &Mode);
    }
    // Non-blocking, so the read loop in OnReadable ends on EAGAIN instead of stalling the event
    // loop.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    Notifier = new QSocketNotifier(Master, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &SimBootPty::OnReadable);
    Clock.start();
}

SimBootPty::~SimBootPty()
{
    delete Notifier;
    if (SlaveHold >= 0)
        ::close(SlaveHold);
    if (Master >= 0)
        ::close(Master);
}

void SimBootPty::OnReadable()
{
    char Buffer[512];
    for (;;) {
        const ssize_t n = ::read(Master, Buffer, sizeof Buffer);
        if (n <= 0)
            break;
        BytesIn += n;
        // PendingIn gathers request bytes until a reply goes out, since one request can arrive in
        // several chunks.
        PendingIn += n;
        const QByteArray In(Buffer, n);
        const QByteArray Reply = Responder ? Responder(In) : Loader.Receive(In);
        if (!Reply.isEmpty())
            Send(Reply);
    }
}

void SimBootPty::WriteMaster(const QByteArray& Bytes)
{
    qsizetype Done = 0;
    // EAGAIN and EINTR are retried at once, so a full pty buffer spins here until the far end
    // reads; any other error drops the rest of the bytes.
    while (Master >= 0 && Done < Bytes.size()) {
        const ssize_t n = ::write(Master, Bytes.constData() + Done, size_t(Bytes.size() - Done));
        if (n > 0)
            Done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
}

void SimBootPty::Send(const QByteArray& Bytes)
{
    BytesOut += Bytes.size();
    if (PaceBitRate <= 0) {
        WriteMaster(Bytes);
        return;
    }
    // The request took its wire time to arrive, the reply takes its own to leave.
    const qint64 WireNs = (PendingIn + Bytes.size()) * 10 * 1000000000LL / PaceBitRate;
    PendingIn = 0;
    // Example at 38400 bit/s: a 10-byte request and a 10-byte reply give 20 x 10 x 1e9 / 38400,
    // about 5.2 ms. A reply made while the line is still busy starts from LineFreeNs instead of
    // now, and adding 500000 ns below rounds the delay to the nearest millisecond.
    LineFreeNs = std::max(LineFreeNs, Clock.nsecsElapsed()) + WireNs;
    const int DelayMs = int((LineFreeNs - Clock.nsecsElapsed() + 500000) / 1000000);
    QTimer::singleShot(std::max(0, DelayMs), Qt::PreciseTimer, this, [this, Bytes] {
        WriteMaster(Bytes);
    });
}
