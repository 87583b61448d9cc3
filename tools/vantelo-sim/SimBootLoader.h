#pragma once

#include <QByteArray>
#include <QtGlobal>

// The unit's serial boot loader over a PIC18F2525-like memory. Pure: bytes in
// from the host, bytes out to it; the simulated unit's serial side feeds it
// once the unit has entered the boot loader.
class SimBootLoader
{
public:
    enum class Fault { None, DropReply, CorruptReply };

    SimBootLoader();

    // Bytes received from the host; returns the bytes to send back (may be empty).
    QByteArray Receive(const QByteArray& Bytes);

    // True once the host has asked to leave the boot loader and run the
    // application (the unit then answers Modbus again).
    bool RunRequested() const;
    void ClearRunRequest();

    // Fault switch for the next replies (tests).
    void SetFault(Fault F, int Count = 1);

    // Memory access for tests and for the run-mode flag.
    quint8 ProgramByte(quint32 Address) const;
    quint8 EepromByte(quint32 Address) const;
    void SetEepromByte(quint32 Address, quint8 Value);
};
