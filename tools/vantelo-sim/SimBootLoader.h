#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The unit's serial boot loader over a PIC18F2525-like memory. Pure: bytes in
// from the host, bytes out to it; the simulated unit's serial side feeds it
// once the unit has entered the boot loader.
//
// Frames are STX STX payload checksum ETX (0x0F, 0x04; DLE 0x05 escapes any of
// the three inside), the checksum making the payload sum to zero. Payload:
// command, count, address low, high, upper, data. Commands: 0 version (count 2)
// or reset (count 0), 1 read memory, 2 write program memory (count blocks of
// 8 bytes), 3 erase program memory (count rows of 64 bytes), 4 read EEPROM,
// 5 write EEPROM. A request with a bad checksum or shape gets no reply.
class SimBootLoader
{
public:
    enum class Fault {
        None,
        DropReply,      // the request is carried out, its reply is not sent
        CorruptReply,   // the reply's checksum is wrong
        Silent,         // nothing is answered
        VerifyMismatch, // a program-memory read reply has one data bit flipped
    };

    static constexpr quint32 ProgramSize = 0xC000;
    static constexpr quint32 BootBlockSize = 0x800; // writes and erases below are ignored
    static constexpr quint32 EepromSize = 0x400;
    static constexpr quint32 RowSize = 64;
    static constexpr quint32 WriteBlockSize = 8;
    static constexpr quint32 UserIdAddress = 0x200000;
    static constexpr quint32 UserIdSize = 8;
    static constexpr quint32 ConfigAddress = 0x300000;
    static constexpr quint32 ConfigSize = 14;
    // The run-mode flag: the last EEPROM byte (EEPROM addresses wrap at 1 KB,
    // so the host's write to 0x7FFF lands here). 0xFF keeps the unit in the
    // boot loader across a reset; anything else runs the application.
    static constexpr quint32 RunFlagAddress = 0x3FF;
    // Where an application image keeps its version word (low byte first).
    static constexpr quint32 FirmwareVersionAddress = 0x0810;

    SimBootLoader();

    // Bytes received from the host; returns the bytes to send back (may be empty).
    QByteArray Receive(const QByteArray& Bytes);

    // What the application does on the command to enter the boot loader:
    // clear the run-mode flag, so the unit stays in the boot loader.
    void EnterBootMode();

    // True once the host has reset the unit with the run-mode flag set (the
    // unit then answers Modbus again).
    bool RunRequested() const;
    void ClearRunRequest();

    // Fault switch for the next Count events it applies to (replies, or
    // program-memory read replies for VerifyMismatch), after passing over the
    // first Skip of them. Count < 0: until switched off with Fault::None.
    void SetFault(Fault F, int Count = 1, int Skip = 0);

    void SetVersion(int Major, int Minor);

    // Memory access for tests and for the simulated unit.
    quint8 ProgramByte(quint32 Address) const; // program, user ID and configuration space
    void SetProgramByte(quint32 Address, quint8 Value);
    quint8 EepromByte(quint32 Address) const;
    void SetEepromByte(quint32 Address, quint8 Value);
    // The image's version word, or -1 while that memory is erased.
    int FirmwareVersion() const;

    // Requests answered or refused since construction (tests).
    int FramesReceived() const { return Frames; }

    // The whole memory as Intel HEX (CR LF): program memory and EEPROM lines
    // that are not erased, user ID and configuration; EEPROM at 0xF00000.
    QByteArray DumpIntelHex() const;

private:
    QByteArray Execute(const QByteArray& Payload);
    QByteArray Frame(const QByteArray& Payload);
    bool TakeFault(Fault F);
    const quint8* Cell(quint32 Address) const;

    enum class RxState { Idle, Start, Body, Escape };
    RxState State = RxState::Idle;
    QByteArray Body;

    std::vector<quint8> Program;
    std::vector<quint8> Eeprom;
    std::vector<quint8> UserId;
    std::vector<quint8> Config;
    int Major = 1;
    int Minor = 5;
    bool Run = false;
    int Frames = 0;

    Fault ActiveFault = Fault::None;
    int FaultCount = 0;
    int FaultSkip = 0;
};
