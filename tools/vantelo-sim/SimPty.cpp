/*
 * Owns both ends of a pseudo-terminal. Open creates the master, opens the slave itself, puts the
 * slave in raw mode at 38400 and watches the non-blocking master with two socket notifiers. Bytes
 * a master writes to the slave arrive through ReadAvailable and leave as the Received signal. Send
 * queues bytes in Outgoing, and WritePending drains them, keeping the write notifier enabled only
 * while bytes remain. Line reads the termios settings back through the master, and Open begins
 * with Close, so a second Open replaces the old pair.
 */
#include "SimPty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps a termios speed constant to bits per second, and any speed not listed gives 0.
int RateOf(speed_t Speed)
{
    switch (Speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

}

SimPty::SimPty(QObject* Parent)
    : QObject(Parent)
{
}

SimPty::~SimPty()
{
    Close();
}

void SimPty::Close()
{
    // The notifiers go first, before the descriptors they watch are closed.
    ReadNotifier.reset();
    WriteNotifier.reset();
    if (SlaveFd >= 0)
        ::close(SlaveFd);
    if (MasterFd >= 0)
        ::close(MasterFd);
    SlaveFd = -1;
    MasterFd = -1;
    Outgoing.clear();
}

bool SimPty::Open(QString* ErrorText)
{
    Close();
    MasterFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (MasterFd < 0 || ::grantpt(MasterFd) != 0 || ::unlockpt(MasterFd) != 0) {
        *ErrorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    char Name[128];
    if (::ptsname_r(MasterFd, Name, sizeof Name) != 0) {
        *ErrorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    Path = QString::fromLocal8Bit(Name);
    SlaveFd = ::open(Name, O_RDWR | O_NOCTTY);
    if (SlaveFd < 0) {
        *ErrorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw from the start: no echo of our own replies back to us while no
    // master has set the line up.
    termios Settings{};
    ::tcgetattr(SlaveFd, &Settings);
    ::cfmakeraw(&Settings);
    ::cfsetispeed(&Settings, B38400);
    ::cfsetospeed(&Settings, B38400);
    ::tcsetattr(SlaveFd, TCSANOW, &Settings);
    ::fcntl(MasterFd, F_SETFL, ::fcntl(MasterFd, F_GETFL) | O_NONBLOCK);

    ReadNotifier = std::make_unique<QSocketNotifier>(MasterFd, QSocketNotifier::Read);
    connect(ReadNotifier.get(), &QSocketNotifier::activated, this, &SimPty::ReadAvailable);
    WriteNotifier = std::make_unique<QSocketNotifier>(MasterFd, QSocketNotifier::Write);
    WriteNotifier->setEnabled(false);
    connect(WriteNotifier.get(), &QSocketNotifier::activated, this, &SimPty::WritePending);
    return true;
}

SimLine SimPty::Line() const
{
    // On Linux the master's end reports the settings made on the other end.
    SimLine Seen;
    termios Settings{};
    if (::tcgetattr(MasterFd, &Settings) != 0)
        return Seen;
    Seen.BaudRate = RateOf(::cfgetospeed(&Settings));
    Seen.OddParity = (Settings.c_cflag & PARODD) != 0;
    // Even parity means parity is enabled without PARODD, so with both PARENB and PARODD set only
    // OddParity is true.
    Seen.EvenParity = (Settings.c_cflag & PARENB) != 0 && !Seen.OddParity;
    Seen.TwoStopBits = (Settings.c_cflag & CSTOPB) != 0;
    return Seen;
}

void SimPty::Send(const QByteArray& Bytes)
{
    if (MasterFd < 0)
        return;
    Outgoing += Bytes;
    WritePending();
}

void SimPty::WritePending()
{
    // A partial write removes only the bytes written and loops. EINTR retries, EAGAIN keeps the
    // rest for the write notifier, and any other error discards the whole queue.
    while (!Outgoing.isEmpty()) {
        const ssize_t Written = ::write(MasterFd, Outgoing.constData(), static_cast<size_t>(Outgoing.size()));
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                Outgoing.clear();
            break;
        }
        Outgoing.remove(0, Written);
    }
    WriteNotifier->setEnabled(!Outgoing.isEmpty());
}

void SimPty::ReadAvailable()
{
    QByteArray Bytes;
    char Chunk[512];
    // Reads until the non-blocking master returns 0 or fails, so one activation drains everything
    // queued and emits it as a single Received.
    for (;;) {
        const ssize_t Count = ::read(MasterFd, Chunk, sizeof Chunk);
        if (Count > 0) {
            Bytes.append(Chunk, Count);
            continue;
        }
        if (Count < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!Bytes.isEmpty())
        Q_EMIT Received(Bytes);
}
