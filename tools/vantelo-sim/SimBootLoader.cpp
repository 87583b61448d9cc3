/*
 * A byte-driven model of the unit's serial boot loader: Receive runs each incoming byte through a
 * framing state machine, hands each complete frame with a good checksum to Execute, and Execute's
 * reply goes back through Frame, which checksums and escapes it. Program, EEPROM, user ID and
 * configuration memory live in four byte vectors that Cell maps from one 24-bit address space. The
 * fault switch set by SetFault is consumed by TakeFault at the points where a reply is framed or a
 * read is answered. DumpIntelHex turns the same memory into Intel HEX text.
 */
#include "SimBootLoader.h"

#include <QString>

namespace {
constexpr char Stx = 0x0F;
constexpr char Etx = 0x04;
constexpr char Dle = 0x05;
constexpr int LongestBody = 300;

enum Command : quint8 { CmdVersion = 0, CmdRead = 1, CmdWrite = 2, CmdErase = 3, CmdReadEe = 4, CmdWriteEe = 5 };

// Builds one Intel HEX record: length, 16-bit address high byte first, type, data, then a checksum
// that makes every byte of the record sum to zero modulo 256. The record is upper-case hex behind
// a colon.
QByteArray HexRecord(int Type, quint32 Address, const QByteArray& Data)
{
    QByteArray Bytes;
    Bytes.append(char(Data.size()));
    Bytes.append(char((Address >> 8) & 0xFF));
    Bytes.append(char(Address & 0xFF));
    Bytes.append(char(Type));
    Bytes.append(Data);
    quint8 Sum = 0;
    for (const char b : Bytes)
        Sum = quint8(Sum + quint8(b));
    Bytes.append(char(quint8(-Sum)));
    return ':' + Bytes.toHex().toUpper() + "\r\n";
}
}

SimBootLoader::SimBootLoader()
    : Program(ProgramSize, 0xFF), Eeprom(EepromSize, 0xFF), UserId(UserIdSize, 0xFF), Config(ConfigSize, 0xFF)
{
    // Something recognisable in the boot block, so a read of it shows the
    // loader is there and a write to it can be seen to fail.
    static const char Label[] = "SIMULATED BOOT LOADER ";
    // The label repeats without its terminating NUL, so the whole 0x800-byte block holds text and
    // none of it reads as erased 0xFF.
    for (quint32 a = 0; a < BootBlockSize; ++a)
        Program[a] = quint8(Label[a % (sizeof Label - 1)]);
    static const quint8 ConfigDefaults[ConfigSize] = {0x00, 0x02, 0x1E, 0x1E, 0x00, 0x83, 0x85, 0x00,
                                                      0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40};
    Config.assign(ConfigDefaults, ConfigDefaults + ConfigSize);
}

// Bytes may arrive split anywhere, so State and Body carry a half-received frame over to the next
// call. The replies to every frame completed in this call are joined in Out.
QByteArray SimBootLoader::Receive(const QByteArray& Bytes)
{
    QByteArray Out;
    for (const char c : Bytes) {
        switch (State) {
        case RxState::Idle:
            if (c == Stx)
                State = RxState::Start;
            break;
        case RxState::Start:
            // A lone STX followed by anything else is discarded, and the body starts empty in
            // either case.
            State = c == Stx ? RxState::Body : RxState::Idle;
            Body.clear();
            break;
        case RxState::Body:
            if (c == Stx) {
                Body.clear(); // another start: the host resynchronises
            } else if (c == Dle) {
                State = RxState::Escape;
            } else if (c == Etx) {
                State = RxState::Idle;
                // Counted before the checksum test, so frames that are refused count too.
                ++Frames;
                quint8 Sum = 0;
                for (const char b : std::as_const(Body))
                    Sum = quint8(Sum + quint8(b));
                // The payload plus its checksum byte must sum to zero modulo 256 and hold at least
                // one payload byte. The checksum byte is then dropped before Execute sees the
                // payload.
                if (Body.size() >= 2 && Sum == 0)
                    Out += Execute(Body.left(Body.size() - 1));
            } else {
                Body.append(c);
            }
            break;
        case RxState::Escape:
            Body.append(c);
            State = RxState::Body;
            break;
        }
        // Checked after every byte, so a body longer than 300 bytes without an ETX is dropped and
        // the next frame must begin with STX STX again.
        if (Body.size() > LongestBody) {
            Body.clear();
            State = RxState::Idle;
        }
    }
    return Out;
}

// Returns null for addresses outside the three mapped regions, for example anything from 0xC000 up
// to 0x1FFFFF.
const quint8* SimBootLoader::Cell(quint32 Address) const
{
    if (Address < ProgramSize)
        return &Program[Address];
    if (Address >= UserIdAddress && Address < UserIdAddress + UserIdSize)
        return &UserId[Address - UserIdAddress];
    if (Address >= ConfigAddress && Address < ConfigAddress + ConfigSize)
        return &Config[Address - ConfigAddress];
    return nullptr;
}

// Runs a checked payload and returns the framed reply, or nothing when the payload has the wrong
// shape. Every effect on memory happens before Frame, so a DropReply fault still leaves the
// request carried out.
QByteArray SimBootLoader::Execute(const QByteArray& Payload)
{
    const quint8 Cmd = quint8(Payload.at(0));
    const int Count = quint8(Payload.at(1));
    // A version request has only command and count. Count 0 is a reset, which echoes the request
    // and then runs the application if the run flag is anything other than 0xFF. Any other count
    // is answered with 00 02, then Minor, then Major.
    if (Cmd == CmdVersion) {
        if (Payload.size() != 2)
            return {};
        QByteArray Reply = Payload;
        if (Count == 0)
            Run = Eeprom[RunFlagAddress] != 0xFF; // reset
        else
            Reply = QByteArray::fromRawData("\x00\x02", 2) + char(Minor) + char(Major);
        return Frame(Reply);
    }
    if (Payload.size() < 5)
        return {};
    // The address comes low byte first: the bytes 10 08 00 give 0x000810.
    const quint32 Address = quint8(Payload.at(2)) | (quint8(Payload.at(3)) << 8) | (quint8(Payload.at(4)) << 16);
    const QByteArray Header = Payload.left(5);
    const QByteArray Data = Payload.mid(5);
    switch (Cmd) {
    case CmdRead: {
        if (!Data.isEmpty())
            return {};
        QByteArray Reply = Header;
        for (int i = 0; i < Count; ++i)
            Reply.append(char(ProgramByte(Address + quint32(i))));
        // Only a read that starts in program memory uses up the fault, and it flips the lowest bit
        // of the first data byte.
        if (Count > 0 && Address < ProgramSize && TakeFault(Fault::VerifyMismatch))
            Reply[5] = char(Reply.at(5) ^ 0x01);
        return Frame(Reply);
    }
    case CmdWrite:
        // Count is in blocks of 8 bytes, so a count of 2 needs exactly 16 data bytes.
        if (Data.size() != Count * int(WriteBlockSize))
            return {};
        for (int i = 0; i < Data.size(); ++i) {
            const quint32 a = Address + quint32(i);
            if (a >= BootBlockSize && a < ProgramSize)
                Program[a] &= quint8(Data.at(i)); // flash can only clear bits
        }
        return Frame(Header);
    case CmdErase:
        if (!Data.isEmpty())
            return {};
        for (int r = 0; r < Count; ++r) {
            // The address is rounded down to a 64-byte row. Start 0x0845 with count 2 erases rows
            // 0x0840 and 0x0880. Rows inside the boot block or past program memory are skipped.
            const quint32 Row = (Address & ~(RowSize - 1)) + quint32(r) * RowSize;
            if (Row >= BootBlockSize && Row < ProgramSize)
                std::fill_n(Program.begin() + Row, RowSize, quint8(0xFF));
        }
        return Frame(Header);
    case CmdReadEe: {
        if (!Data.isEmpty())
            return {};
        QByteArray Reply = Header;
        for (int i = 0; i < Count; ++i)
            Reply.append(char(EepromByte(Address + quint32(i))));
        return Frame(Reply);
    }
    case CmdWriteEe:
        if (Data.size() != Count)
            return {};
        for (int i = 0; i < Count; ++i)
            SetEepromByte(Address + quint32(i), quint8(Data.at(i)));
        return Frame(Header);
    default:
        return {};
    }
}

QByteArray SimBootLoader::Frame(const QByteArray& Payload)
{
    // Silent and DropReply both suppress the reply. Because only one fault is active at a time, at
    // most one of the two checks can use up a count.
    if (TakeFault(Fault::Silent) || TakeFault(Fault::DropReply))
        return {};
    quint8 Sum = 0;
    for (const char b : Payload)
        Sum = quint8(Sum + quint8(b));
    // The checksum is the two's complement of the payload sum: a sum of 0x1234 leaves 0x34 and
    // gives 0xCC.
    quint8 Check = quint8(-Sum);
    if (TakeFault(Fault::CorruptReply))
        Check ^= 0x5A;
    QByteArray Out(2, Stx);
    // Any payload or checksum byte equal to STX, ETX or DLE is sent behind a DLE, so the receiver
    // never mistakes it for framing.
    auto Put = [&Out](char c) {
        if (c == Stx || c == Etx || c == Dle)
            Out.append(Dle);
        Out.append(c);
    };
    for (const char b : Payload)
        Put(b);
    Put(char(Check));
    Out.append(Etx);
    return Out;
}

// Skips are used up before counts. SetFault(CorruptReply, 2, 1) lets the next reply through,
// corrupts the two after it, and then switches itself off. A negative count never reaches zero, so
// it stays active.
bool SimBootLoader::TakeFault(Fault F)
{
    if (ActiveFault != F || F == Fault::None)
        return false;
    if (FaultSkip > 0) {
        --FaultSkip;
        return false;
    }
    if (FaultCount > 0 && --FaultCount == 0)
        ActiveFault = Fault::None;
    return true;
}

void SimBootLoader::EnterBootMode()
{
    // Any partial frame is also discarded, so the host starts on a clean receiver.
    Eeprom[RunFlagAddress] = 0xFF;
    Run = false;
    State = RxState::Idle;
    Body.clear();
}

bool SimBootLoader::RunRequested() const
{
    return Run;
}

void SimBootLoader::ClearRunRequest()
{
    Run = false;
}

void SimBootLoader::SetFault(Fault F, int Count, int Skip)
{
    ActiveFault = Count == 0 ? Fault::None : F;
    FaultCount = Count;
    FaultSkip = Skip;
}

void SimBootLoader::SetVersion(int NewMajor, int NewMinor)
{
    Major = NewMajor;
    Minor = NewMinor;
}

quint8 SimBootLoader::ProgramByte(quint32 Address) const
{
    const quint8* p = Cell(Address);
    return p ? *p : 0x00; // unimplemented memory reads as zero
}

void SimBootLoader::SetProgramByte(quint32 Address, quint8 Value)
{
    if (Address < ProgramSize)
        Program[Address] = Value;
    else if (Address >= UserIdAddress && Address < UserIdAddress + UserIdSize)
        UserId[Address - UserIdAddress] = Value;
    else if (Address >= ConfigAddress && Address < ConfigAddress + ConfigSize)
        Config[Address - ConfigAddress] = Value;
}

quint8 SimBootLoader::EepromByte(quint32 Address) const
{
    // EEPROM addresses wrap modulo 1 KB, so 0x7FFF lands on 0x3FF, the run flag.
    return Eeprom[Address % EepromSize];
}

void SimBootLoader::SetEepromByte(quint32 Address, quint8 Value)
{
    Eeprom[Address % EepromSize] = Value;
}

int SimBootLoader::FirmwareVersion() const
{
    // The word is read low byte first. Erased flash gives 0xFFFF, which is reported as -1.
    const int Word = Program[FirmwareVersionAddress] | (Program[FirmwareVersionAddress + 1] << 8);
    return Word == 0xFFFF ? -1 : Word;
}

QByteArray SimBootLoader::DumpIntelHex() const
{
    QByteArray Out;
    int Upper = -1;
    // Memory goes out in 16-byte lines. A type 4 record carrying the upper 16 address bits is
    // written whenever they change. Upper starts at -1, so the first line always gets one, and
    // EEPROM at 0xF00000 gets 00F0. When SkipErased is set, lines that are all 0xFF are left out.
    auto Emit = [&](quint32 Address, const quint8* Bytes, int Count, bool SkipErased) {
        for (int Offset = 0; Offset < Count; Offset += 16) {
            const int n = std::min(16, Count - Offset);
            const QByteArray Data(reinterpret_cast<const char*>(Bytes + Offset), n);
            if (SkipErased && Data.count(char(0xFF)) == n)
                continue;
            const quint32 a = Address + quint32(Offset);
            if (int(a >> 16) != Upper) {
                Upper = int(a >> 16);
                Out += HexRecord(4, 0, QByteArray(1, char(Upper >> 8)) + char(Upper & 0xFF));
            }
            Out += HexRecord(0, a & 0xFFFF, Data);
        }
    };
    Emit(0, Program.data(), int(ProgramSize), true);
    Emit(UserIdAddress, UserId.data(), int(UserIdSize), false);
    Emit(ConfigAddress, Config.data(), int(ConfigSize), false);
    Emit(0xF00000, Eeprom.data(), int(EepromSize), true);
    // The fixed end-of-file record closes the dump.
    return Out + ":00000001FF\r\n";
}
