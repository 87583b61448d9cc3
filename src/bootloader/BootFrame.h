#pragma once

#include <QByteArray>

// The boot loader's framing: STX STX payload checksum ETX, with DLE before
// every STX, ETX or DLE inside; the checksum makes the payload sum to zero.
namespace BootFrame {

constexpr char Stx = 0x0F;
constexpr char Etx = 0x04;
constexpr char Dle = 0x05;
constexpr int MaxPayload = 5 + 255; // header and the largest count

QByteArray Encode(const QByteArray& Payload);

// The five header bytes of a payload: command, count, address low, high, upper.
QByteArray Header(quint8 Command, quint8 Count, quint32 Address);

// Collects one reply frame from bytes as they arrive.
class Decoder
{
public:
    enum class Status { Incomplete, Complete, BadChecksum, TooLong };

    void Reset();
    // Takes bytes until a frame ends; bytes after it are ignored.
    Status Feed(const QByteArray& Bytes);
    Status Current() const { return State; }
    // The payload without its checksum, once Complete.
    QByteArray Payload() const { return Body.left(Body.size() - 1); }

private:
    enum class Rx { Idle, Start, Body, Escape };
    Rx Phase = Rx::Idle;
    Status State = Status::Incomplete;
    QByteArray Body;
};
}
