/*
 * Stands in for the bootloader link in tests. Each call is appended to Calls first; Hook, if set,
 * may return a value that is then returned at once. Otherwise reads, writes and verifies act on
 * two sparse byte maps, Eeprom for commands 4 and 5 and Program for the rest, where an address
 * never written reads as 0xFF. Count tallies the logged calls of one kind.
 */
#include "FakeBootLoader.h"

#include <algorithm>

int FakeBootLoader::Count(Kind What) const
{
    return int(std::count_if(Calls.cbegin(), Calls.cend(), [What](const Call& C) { return C.What == What; }));
}

// Logging comes before Hook, so calls the Hook answers are still counted.
std::optional<int> FakeBootLoader::Record(Call C)
{
    Calls.append(C);
    return Hook ? Hook(C) : std::nullopt;
}

std::map<quint32, quint8>& FakeBootLoader::Space(quint8 Command)
{
    return (Command == 4 || Command == 5) ? Eeprom : Program;
}

qint32 FakeBootLoader::OpenPIC(const QString&, qint32, qint32)
{
    if (const auto r = Record({Kind::Open, {}, {}}))
        return *r;
    // OpenFails makes an unhooked open report PortNotOpen.
    return OpenFails ? BootLib::PortNotOpen : 1;
}

void FakeBootLoader::ClosePIC(qint32)
{
    Record({Kind::Close, {}, {}});
}

qint16 FakeBootLoader::ReadPIC(qint32, const BootRequest& Request, std::span<quint8> Buffer)
{
    if (const auto r = Record({Kind::Read, Request, {}}))
        return qint16(*r);
    // A buffer shorter than the request is refused before any byte is copied.
    if (Buffer.size() < Request.DataLength)
        return BootLib::BadArgument;
    auto& Mem = Space(Request.Command);
    for (int i = 0; i < Request.DataLength; ++i) {
        const auto it = Mem.find(quint32(Request.Address + i));
        Buffer[size_t(i)] = it == Mem.end() ? 0xFF : it->second;
    }
    return Request.DataLength;
}

qint16 FakeBootLoader::WritePIC(qint32, const BootRequest& Request, std::span<const quint8> Data)
{
    if (const auto r = Record({Kind::Write, Request, QByteArray(reinterpret_cast<const char*>(Data.data()), qsizetype(Data.size()))}))
        return qint16(*r);
    auto& Mem = Space(Request.Command);
    // Copies no more bytes than Data holds.
    for (int i = 0; i < Request.DataLength && size_t(i) < Data.size(); ++i)
        Mem[quint32(Request.Address + i)] = Data[size_t(i)];
    return Request.DataLength;
}

qint16 FakeBootLoader::VerifyPIC(qint32, const BootRequest& Request, std::span<const quint8> Expected)
{
    if (const auto r = Record({Kind::Verify, Request, QByteArray(reinterpret_cast<const char*>(Expected.data()), qsizetype(Expected.size()))}))
        return qint16(*r);
    auto& Mem = Space(Request.Command);
    for (int i = 0; i < Request.DataLength && size_t(i) < Expected.size(); ++i) {
        const auto it = Mem.find(quint32(Request.Address + i));
        // Stops at the first byte that differs, giving VerifyMismatch.
        if ((it == Mem.end() ? 0xFF : it->second) != Expected[size_t(i)])
            return BootLib::VerifyMismatch;
    }
    return Request.DataLength;
}

qint16 FakeBootLoader::SendGetPacket(qint32, std::span<quint8> Packet, int BytesToSend, int MaxReply, int Retries)
{
    Call C{Kind::Packet, {}, QByteArray(reinterpret_cast<const char*>(Packet.data()), BytesToSend), MaxReply, Retries};
    if (const auto r = Record(C))
        return qint16(*r);
    if (Packet[0] == 3) { // erase one 64-byte row
        // Bytes 2 to 4 hold the address, low byte first, rounded down to 64: 0x47, 0x08, 0x00
        // gives 0x0847, and the row 0x0840 to 0x087F is erased.
        const quint32 Row = (Packet[2] | (Packet[3] << 8) | (Packet[4] << 16)) & ~63u;
        for (quint32 a = Row; a < Row + 64; ++a)
            Program.erase(a);
        return 5;
    }
    // A version query: Minor and Major are written into bytes 2 and 3 of the reply, four bytes
    // long.
    if (Packet[0] == 0 && BytesToSend >= 2 && Packet[1] == 2) {
        Packet[2] = quint8(Minor);
        Packet[3] = quint8(Major);
        return 4;
    }
    return 2;
}
