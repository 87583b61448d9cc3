/*
 * Builds and reads boot-loader frames: two STX bytes, the payload with each STX, ETX or DLE byte
 * preceded by DLE, a checksum byte, then ETX. Decoder keeps its phase and body across Feed calls,
 * so bytes may arrive in any pieces, and Reset must come before the next frame.
 */
#include "BootFrame.h"

namespace BootFrame {

QByteArray Encode(const QByteArray& Payload)
{
    QByteArray Out;
    Out.reserve(Payload.size() * 2 + 5);
    Out.append(Stx);
    Out.append(Stx);
    quint8 Sum = 0;
    auto Put = [&Out](char c) {
        if (c == Stx || c == Etx || c == Dle)
            Out.append(Dle);
        Out.append(c);
    };
    for (const char c : Payload) {
        Sum = quint8(Sum + quint8(c));
        Put(c);
    }
    // The checksum makes the payload and itself sum to zero mod 256: payload 0x01 0x02 gives 0xFD.
    Put(char(quint8(0x100 - Sum)));
    Out.append(Etx);
    return Out;
}

QByteArray Header(quint8 Command, quint8 Count, quint32 Address)
{
    QByteArray Bytes;
    Bytes.append(char(Command));
    Bytes.append(char(Count));
    Bytes.append(char(Address & 0xFF));
    Bytes.append(char((Address >> 8) & 0xFF));
    Bytes.append(char((Address >> 16) & 0xFF));
    return Bytes;
}

void Decoder::Reset()
{
    Phase = Rx::Idle;
    State = Status::Incomplete;
    Body.clear();
}

Decoder::Status Decoder::Feed(const QByteArray& Bytes)
{
    for (const char c : Bytes) {
        // Once a verdict is reached, the remaining bytes are ignored until Reset.
        if (State != Status::Incomplete)
            break;
        switch (Phase) {
        case Rx::Idle:
            if (c == Stx)
                Phase = Rx::Start;
            break;
        case Rx::Start:
            Phase = c == Stx ? Rx::Body : Rx::Idle;
            break;
        case Rx::Body:
            // A further STX starts the body over, so a restarted frame is read from its new start.
            if (c == Stx) {
                Body.clear();
            } else if (c == Dle) {
                Phase = Rx::Escape;
            } else if (c == Etx) {
                quint8 Sum = 0;
                for (const char b : std::as_const(Body))
                    Sum = quint8(Sum + quint8(b));
                // The body ends with the checksum, so a good frame sums to zero. Fewer than two
                // bytes counts as a bad checksum.
                State = (Body.size() >= 2 && Sum == 0) ? Status::Complete : Status::BadChecksum;
            } else {
                Body.append(c);
            }
            break;
        case Rx::Escape:
            Body.append(c);
            Phase = Rx::Body;
            break;
        }
        if (Body.size() > MaxPayload + 1)
            State = Status::TooLong;
    }
    return State;
}

}
