/*
 * Carries boot loader requests over serial ports, each open port kept as a shared Port under an
 * integer handle. Read, write, verify and raw-packet calls build a request and pass it to
 * Transact, which repeats Exchange and applies a per-call reply check. Exchange sends the frame
 * and runs a local QEventLoop until the decoder finishes, the timer fires, or the port is closed
 * or lost. Port.Wait marks a call in its wait so that Close and LineFailed can end that loop, and
 * Busy refuses a second call on the same handle during the wait.
 */
#include "SerialBootLoader.h"

#include "BootFrame.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>

// State of one open port, held by shared_ptr so that a call in its wait keeps the port alive after
// ClosePIC drops it from Ports.
struct SerialBootLoader::Port
{
    QSerialPort* Serial = nullptr;
    qint32 BitRate = 19200;
    qint32 ReadTimeoutMs = 1000;
    bool Busy = false;
    bool Closed = false;
    // The line failed (a device gone, a hung-up pty): every call fails until
    // the port is closed and opened again.
    bool Lost = false;
    // The loop of the call now waiting on this port, or null when idle; Close and LineFailed quit
    // it to end that wait early.
    QEventLoop* Wait = nullptr;
    // Rebuilds the reply frame from readyRead chunks; Exchange resets it before each send.
    BootFrame::Decoder Rx;

    // A second call finds Serial already null, so it only marks Closed and quits a waiting loop
    // again.
    void Close()
    {
        Closed = true;
        if (Serial) {
            Serial->close();
            // A call waiting on this port still holds it until its loop unwinds.
            if (Wait)
                Serial->deleteLater();
            else
                delete Serial;
            Serial = nullptr;
        }
        if (Wait)
            Wait->quit();
    }
    ~Port() { Close(); }
};

namespace {

constexpr int HeaderSize = 5;
constexpr int FrameOverhead = 5; // two STX, checksum, ETX, and the extra lead-in STX

QByteArray Header(const BootRequest& Request, int Count)
{
    return BootFrame::Header(Request.Command, quint8(Count), quint32(Request.Address));
}

// Only 0 to 0xFFFFFF, that is 24 bits, is accepted; negative addresses are refused.
bool AddressFits(const BootRequest& Request)
{
    return Request.Address >= 0 && Request.Address <= 0xFFFFFF;
}

// A write or erase is acknowledged by any valid reply that starts with its command.
int CheckCommandEcho(const QByteArray& Reply, char Command)
{
    // An empty reply has no command byte to compare, so it counts as a length error rather than a
    // wrong reply.
    if (Reply.isEmpty())
        return BootLib::BadLength;
    return Reply.at(0) == Command ? 0 : BootLib::BadReply;
}

}

SerialBootLoader::SerialBootLoader(CommPortResolver ResolveCommPort, QObject* Parent)
    : QObject(Parent), Resolve(std::move(ResolveCommPort))
{
}

SerialBootLoader::~SerialBootLoader() = default;

qint32 SerialBootLoader::OpenPIC(const QString& PortName, qint32 BitRate, qint32 ReadTimeoutMs)
{
    // BitRate is the divisor of the wire-time estimate in Exchange, so zero or negative values are
    // refused here.
    if (BitRate <= 0)
        return BootLib::BadArgument;
    QString Path = PortName;
    // "COM3" or "com12" (case ignored) is passed to Resolve as 3 or 12; without a resolver Path
    // becomes empty and the call returns PortNotOpen.
    static const QRegularExpression ComName(QStringLiteral("^COM(\\d{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ComName.match(PortName);
    if (m.hasMatch())
        Path = Resolve ? Resolve(m.captured(1).toInt()) : QString();
    if (Path.isEmpty())
        return BootLib::PortNotOpen;

    auto P = std::make_shared<Port>();
    P->Serial = new QSerialPort(Path);
    P->BitRate = BitRate;
    // A timeout below 1 ms is raised to 1 ms.
    P->ReadTimeoutMs = std::max(1, ReadTimeoutMs);
    P->Serial->setBaudRate(BitRate);
    P->Serial->setDataBits(QSerialPort::Data8);
    P->Serial->setParity(QSerialPort::NoParity);
    P->Serial->setStopBits(QSerialPort::OneStop);
    P->Serial->setFlowControl(QSerialPort::NoFlowControl);
    // On failure the Port is never registered, and its destructor closes and deletes the
    // QSerialPort when P goes out of scope.
    if (!P->Serial->open(QIODevice::ReadWrite))
        return BootLib::PortNotOpen;
    // Handles count up from 1 and are never handed out twice by one loader.
    const qint32 Handle = NextHandle++;
    Ports[Handle] = P;
    // Watched while idle too: a hung-up line keeps reporting itself readable.
    connect(P->Serial, &QSerialPort::errorOccurred, this, [this, Handle](QSerialPort::SerialPortError e) {
        // NoError and TimeoutError do not count as a lost line; every other error marks the handle
        // lost.
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
            LineFailed(Handle);
    });
    return Handle;
}

void SerialBootLoader::LineFailed(qint32 Handle)
{
    // A handle that is unknown or already Lost returns at once, so each loss is handled a single
    // time.
    const auto it = Ports.find(Handle);
    if (it == Ports.end() || it->second->Lost)
        return;
    const std::shared_ptr<Port> P = it->second;
    P->Lost = true;
    // A waiting call reports the failure itself. The device is not closed
    // inside its own notification, but on the next turn of the event loop.
    if (P->Wait)
        P->Wait->quit();
    // The weak_ptr lets a port that was closed and released before the timer fires go away; the
    // lambda then does nothing.
    QTimer::singleShot(0, this, [this, Handle, Weak = std::weak_ptr<Port>(P)] {
        const std::shared_ptr<Port> P = Weak.lock();
        if (!P || P->Closed)
            return;
        // If a call is still waiting, its loop is quit and that call closes the port when it sees
        // Lost; otherwise the port is closed here and the owner is told through LineLost.
        if (P->Wait) {
            P->Wait->quit();
        } else {
            P->Close();
            if (LineLost)
                LineLost(Handle);
        }
    });
}

void SerialBootLoader::ClosePIC(qint32 Handle)
{
    const auto it = Ports.find(Handle);
    if (it == Ports.end())
        return;
    const std::shared_ptr<Port> P = it->second;
    // Erasing the entry first makes the handle unknown at once; a waiting call still holds P, sees
    // Closed and returns PortNotOpen.
    Ports.erase(it);
    P->Close();
}

int SerialBootLoader::Exchange(Port& P, const QByteArray& Request, int ExpectedReply, QByteArray& Reply)
{
    if (P.Closed)
        return BootLib::PortNotOpen;
    if (P.Lost) {
        P.Close();
        return BootLib::PortWriteFailed;
    }
    P.Serial->readAll(); // a late reply to an earlier try must not answer this one
    P.Rx.Reset();
    const QByteArray Bytes = BootFrame::Stx + BootFrame::Encode(Request);
    if (P.Serial->write(Bytes) != Bytes.size())
        return BootLib::PortWriteFailed;

    // The reply cannot start before the request has left the wire.
    const qint64 WireMs = (qint64(Bytes.size() + ExpectedReply + FrameOverhead) * 10 * 1000 + P.BitRate - 1) / P.BitRate;
    QEventLoop Loop;
    // Guard owns the timer and the readyRead connection, so both end with Exchange and cannot
    // touch Loop after it is gone.
    QObject Guard;
    QTimer::singleShot(int(P.ReadTimeoutMs + WireMs), &Guard, [&Loop] { Loop.quit(); });
    connect(P.Serial, &QSerialPort::readyRead, &Guard, [&P, &Loop] {
        // The wait ends as soon as the decoder leaves Incomplete: a whole frame, a bad checksum or
        // an overlong frame.
        if (P.Rx.Feed(P.Serial->readAll()) != BootFrame::Decoder::Status::Incomplete)
            Loop.quit();
    });
    P.Wait = &Loop;
    Loop.exec();
    P.Wait = nullptr;
    // Closed here means ClosePIC or Close ran during the wait, and Serial may already be null.
    if (P.Closed)
        return BootLib::PortNotOpen;
    // A line lost while the reply was awaited is a port failure, not a
    // silent unit: the caller must open the port afresh.
    if (P.Lost) {
        P.Close();
        return BootLib::PortWriteFailed;
    }
    switch (P.Rx.Current()) {
    case BootFrame::Decoder::Status::Complete:
        Reply = P.Rx.Payload();
        return 0;
    case BootFrame::Decoder::Status::BadChecksum:
        return BootLib::BadChecksum;
    case BootFrame::Decoder::Status::TooLong:
        return BootLib::BadLength;
    case BootFrame::Decoder::Status::Incomplete:
        break;
    }
    // The timer expired with the frame still incomplete.
    return BootLib::NoReply;
}

// Retries below 1 still make one try. A closed or failed port stops the retries; a bad or rejected
// reply is tried again, and the code from the last try is returned.
int SerialBootLoader::Transact(qint32 Handle, const QByteArray& Request, int ExpectedReply, int Retries,
                               const ReplyCheck& Check, QByteArray& Reply)
{
    const auto it = Ports.find(Handle);
    if (it == Ports.end())
        return BootLib::PortNotOpen;
    const std::shared_ptr<Port> P = it->second; // outlives a ClosePIC during the wait
    // The local event loop can run window code that calls again on this handle; such a nested call
    // is refused rather than run alongside the wait.
    if (P->Busy)
        return BootLib::Busy;
    P->Busy = true;
    int Result = BootLib::NoReply;
    for (int Try = 0; Try < std::max(1, Retries); ++Try) {
        Result = Exchange(*P, Request, ExpectedReply, Reply);
        if (Result == BootLib::PortNotOpen || Result == BootLib::PortWriteFailed)
            break;
        if (Result == 0)
            Result = Check(Reply);
        if (Result == 0)
            break;
    }
    P->Busy = false;
    return Result;
}

int SerialBootLoader::ReadInto(qint32 Handle, const BootRequest& Request, QByteArray& Data)
{
    if (Request.DataLength == 0 || !AddressFits(Request))
        return BootLib::BadArgument;
    // The reply must repeat the whole header and carry exactly DataLength bytes after it; for 16
    // data bytes that is 21 bytes in all.
    const QByteArray Head = Header(Request, Request.DataLength);
    QByteArray Reply;
    const int r = Transact(Handle, Head, HeaderSize + Request.DataLength, Request.MaxRetries,
                           [&Head, &Request](const QByteArray& R) {
                               if (!R.startsWith(Head))
                                   return int(BootLib::BadReply);
                               return R.size() == HeaderSize + Request.DataLength ? 0 : int(BootLib::BadLength);
                           },
                           Reply);
    if (r < 0)
        return r;
    Data = Reply.mid(HeaderSize);
    return Request.DataLength;
}

qint16 SerialBootLoader::ReadPIC(qint32 Handle, const BootRequest& Request, std::span<quint8> Buffer)
{
    // The buffer is checked before the read so that the copy below stays inside it.
    if (Buffer.size() < Request.DataLength)
        return BootLib::BadArgument;
    QByteArray Data;
    const int r = ReadInto(Handle, Request, Data);
    if (r < 0)
        return qint16(r);
    std::copy_n(reinterpret_cast<const quint8*>(Data.constData()), Request.DataLength, Buffer.begin());
    return qint16(r);
}

qint16 SerialBootLoader::WritePIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Data)
{
    if (Request.DataLength == 0 || Request.BytesPerBlock == 0 || Request.DataLength % Request.BytesPerBlock != 0
        || Data.size() < Request.DataLength || !AddressFits(Request))
        return BootLib::BadArgument;
    // The header count is in blocks, not bytes: 64 bytes in blocks of 8 sends 8. The data follows
    // the header, and only a header-sized echo is expected back.
    const QByteArray Request_ = Header(Request, Request.DataLength / Request.BytesPerBlock)
                                + QByteArray(reinterpret_cast<const char*>(Data.data()), Request.DataLength);
    QByteArray Reply;
    const int r = Transact(Handle, Request_, HeaderSize, Request.MaxRetries,
                           [&Request](const QByteArray& R) { return CheckCommandEcho(R, char(Request.Command)); }, Reply);
    // Success reports the number of bytes sent.
    return qint16(r < 0 ? r : Request.DataLength);
}

qint16 SerialBootLoader::VerifyPIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Expected)
{
    if (Expected.size() < Request.DataLength)
        return BootLib::BadArgument;
    QByteArray Data;
    const int r = ReadInto(Handle, Request, Data);
    if (r < 0)
        return qint16(r);
    const bool Same = std::equal(Expected.begin(), Expected.begin() + Request.DataLength,
                                 reinterpret_cast<const quint8*>(Data.constData()));
    // A read that succeeds but differs from Expected in any of the first DataLength bytes returns
    // VerifyMismatch.
    return Same ? qint16(r) : qint16(BootLib::VerifyMismatch);
}

qint16 SerialBootLoader::SendGetPacket(qint32 Handle, std::span<quint8> Packet, int BytesToSend, int MaxReply,
                                       int Retries)
{
    if (BytesToSend < 1 || MaxReply < 1 || size_t(BytesToSend) > Packet.size() || size_t(MaxReply) > Packet.size()
        || BytesToSend > BootFrame::MaxPayload)
        return BootLib::BadArgument;
    const QByteArray Request(reinterpret_cast<const char*>(Packet.data()), BytesToSend);
    QByteArray Reply;
    // The expected length only feeds the wire-time estimate, capped at 16 bytes; the check accepts
    // any echoed reply up to MaxReply bytes.
    const int r = Transact(Handle, Request, std::min(MaxReply, 16), Retries,
                           [&Request, MaxReply](const QByteArray& R) {
                               const int Echo = CheckCommandEcho(R, Request.at(0));
                               return Echo ? Echo : (R.size() <= MaxReply ? 0 : int(BootLib::BadLength));
                           },
                           Reply);
    if (r < 0)
        return qint16(r);
    // The reply fits because the check limited it to MaxReply, which is at most Packet.size().
    std::copy(Reply.cbegin(), Reply.cend(), reinterpret_cast<char*>(Packet.data()));
    return qint16(Reply.size());
}
