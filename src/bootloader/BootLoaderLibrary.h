#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <span>

// The request record that ReadPIC, WritePIC and VerifyPIC take.
struct BootRequest
{
    quint8 Command = 0;
    quint8 DataLength = 0;
    qint32 Address = 0;         // byte address divided by BytesPerAddress
    quint8 BytesPerBlock = 1;
    quint8 BytesPerAddress = 1;
    qint16 MaxRetries = 3;
};

// The library's own failure codes. Never 0, -100 or -101: those are the
// callers' results. -12 is the one code callers act on (verify mismatch).
namespace BootLib {
enum Code : int {
    PortNotOpen = -1,      // no such handle, or the port was closed meanwhile
    PortWriteFailed = -2,  // the port failed: a write refused, or the line lost
    NoReply = -3,          // nothing complete arrived in time
    BadChecksum = -4,
    BadReply = -5,         // wrong command or header echo in the reply
    BadLength = -6,        // the reply holds more or fewer bytes than asked for
    BadArgument = -7,      // a request that does not fit the caller's buffer
    Busy = -8,             // another call is waiting on this port
    VerifyMismatch = -12,
};
QString ErrorText(int Code);
}

// The boot loader library: the six calls the firmware tools make. Each call
// is complete when it returns; a result is the requested count, or a
// negative code from BootLib.
class BootLoaderLibrary
{
public:
    virtual ~BootLoaderLibrary() = default;

    // A handle > 0, or a negative code when the port cannot be opened.
    virtual qint32 OpenPIC(const QString& PortName, qint32 BitRate, qint32 ReadTimeoutMs) = 0;
    virtual void ClosePIC(qint32 Handle) = 0;
    // Places exactly DataLength bytes in Buffer and returns DataLength.
    virtual qint16 ReadPIC(qint32 Handle, const BootRequest& Request, std::span<quint8> Buffer) = 0;
    // Returns DataLength once the unit has acknowledged the write.
    virtual qint16 WritePIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Data) = 0;
    // Reads back with Request's command; DataLength when equal, -12 when not.
    virtual qint16 VerifyPIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Expected) = 0;
    // Sends the first BytesToSend bytes of Packet and places the reply (at
    // most MaxReply bytes, starting with the command sent) in Packet; returns
    // its length.
    virtual qint16 SendGetPacket(qint32 Handle, std::span<quint8> Packet, int BytesToSend, int MaxReply, int Retries) = 0;

    // Called when the line of an open port goes away while no call waits on
    // it. The port no longer watches the line by then; only ClosePIC is left.
    void OnLineLost(std::function<void(qint32 Handle)> Handler) { LineLost = std::move(Handler); }

protected:
    std::function<void(qint32 Handle)> LineLost;
};
