/*
 * Builds Modbus RTU request frames and judges reply bytes as they pile up, using a CRC-16 whose
 * lookup table is computed at compile time. EncodeRequest lays out slave, function, big-endian
 * address and the function's own fields, then WithCrc appends the checksum. AssessReply is called
 * again with the whole received buffer after each new chunk: it returns an incomplete outcome
 * until a full frame is there, then a finished one whose code comes from checks in the order CRC,
 * slave, function, then byte count or echo. An exception reply is recognised by the request's
 * function byte with its high bit set.
 */
#include "ModbusRtuCodec.h"

#include <array>

namespace ModbusRtuCodec {

namespace {

// Each entry is the CRC state after one byte value has gone through eight shift rounds, so Crc16
// handles a byte with one lookup instead of eight shifts.
constexpr std::array<quint16, 256> MakeCrcTable()
{
    std::array<quint16, 256> Table{};
    for (int i = 0; i < 256; ++i) {
        quint16 Crc = static_cast<quint16>(i);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 1) ? static_cast<quint16>((Crc >> 1) ^ 0xA001) : static_cast<quint16>(Crc >> 1);
        Table[static_cast<size_t>(i)] = Crc;
    }
    return Table;
}

constexpr std::array<quint16, 256> CrcTable = MakeCrcTable();

quint8 At(const QByteArray& Bytes, int Index)
{
    return static_cast<quint8>(Bytes.at(Index));
}

quint16 WordAt(const QByteArray& Bytes, int Index)
{
    // Big-endian, as Modbus carries registers: bytes 0x12 0x34 give 0x1234.
    return static_cast<quint16>((At(Bytes, Index) << 8) | At(Bytes, Index + 1));
}

void AppendWord(QByteArray& Bytes, quint16 Word)
{
    Bytes.append(static_cast<char>(Word >> 8));
    Bytes.append(static_cast<char>(Word & 0xFF));
}

ReplyOutcome Finished(int ErrorCode)
{
    ReplyOutcome Outcome;
    Outcome.Complete = true;
    Outcome.ErrorCode = ErrorCode;
    return Outcome;
}

}

quint16 Crc16(const char* Data, qsizetype Length)
{
    quint16 Crc = 0xFFFF;
    for (qsizetype i = 0; i < Length; ++i)
        Crc = static_cast<quint16>((Crc >> 8) ^ CrcTable[(Crc ^ static_cast<quint8>(Data[i])) & 0xFF]);
    return Crc;
}

QByteArray WithCrc(QByteArray Body)
{
    const quint16 Crc = Crc16(Body);
    Body.append(static_cast<char>(Crc & 0xFF));
    Body.append(static_cast<char>(Crc >> 8));
    return Body;
}

bool CrcValid(const char* Frame, qsizetype Length)
{
    // Fewer than three bytes cannot hold any data plus the two CRC bytes.
    if (Length < 3)
        return false;
    const quint16 Crc = Crc16(Frame, Length - 2);
    return static_cast<quint8>(Frame[Length - 2]) == (Crc & 0xFF)
        && static_cast<quint8>(Frame[Length - 1]) == (Crc >> 8);
}

QByteArray EncodeRequest(const Request& R)
{
    QByteArray Body;
    Body.append(static_cast<char>(R.Slave));
    Body.append(static_cast<char>(R.FunctionCode));
    AppendWord(Body, R.Address);
    switch (R.FunctionCode) {
    case WriteSingleRegister:
        Q_ASSERT(R.Values.size() == 1);
        AppendWord(Body, R.Values.value(0));
        break;
    case WriteMultipleRegisters:
        Q_ASSERT(R.Values.size() == R.Quantity);
        AppendWord(Body, R.Quantity);
        // The byte count fits in one byte because Define caps the quantity at 123, which gives at
        // most 246.
        Body.append(static_cast<char>(R.Quantity * 2));
        for (int i = 0; i < R.Quantity; ++i)
            AppendWord(Body, R.Values.value(i));
        break;
    default:
        AppendWord(Body, R.Quantity);
        break;
    }
    return WithCrc(Body);
}

int ExpectedReplyLength(const Request& R)
{
    // A read reply is slave, function, byte count, two bytes per register and CRC, so 3 registers
    // give 11 bytes; both write replies echo two words in 8 bytes.
    return R.FunctionCode == ReadHoldingRegisters ? 5 + 2 * R.Quantity : 8;
}

int ExceptionToError(quint8 ExceptionCode)
{
    // The control numbers its errors differently from the protocol: exception 3 becomes 8, and
    // exceptions 4 to 8 each drop by one.
    switch (ExceptionCode) {
    case 1: return Error::IllegalFunction;
    case 2: return Error::IllegalDataAddress;
    case 3: return Error::IllegalDataValue;
    case 4: return Error::SlaveDeviceFailure;
    case 5: return Error::Acknowledge;
    case 6: return Error::SlaveDeviceBusy;
    case 7: return Error::NegativeAcknowledge;
    case 8: return Error::MemoryParityError;
    default: return Error::OtherException;
    }
}

ReplyOutcome AssessReply(const Request& R, const QByteArray& Received)
{
    // The shortest frame, an exception reply, has five bytes.
    if (Received.size() < 5)
        return {};

    const quint8 FunctionCode = At(Received, 1);
    // An exception reply is judged at its fixed five bytes; any bytes after them are ignored.
    if (FunctionCode == (R.FunctionCode | 0x80)) {
        if (!CrcValid(Received.constData(), 5))
            return Finished(Error::CrcError);
        if (At(Received, 0) != R.Slave)
            return Finished(Error::UnexpectedResponse);
        return Finished(ExceptionToError(At(Received, 2)));
    }

    // A read reply says its own length; anything else is judged at the length
    // the right reply would have.
    int FrameLength = ExpectedReplyLength(R);
    if (FunctionCode == ReadHoldingRegisters && R.FunctionCode == ReadHoldingRegisters)
        FrameLength = 5 + At(Received, 2);
    if (Received.size() < FrameLength)
        return {};
    if (!CrcValid(Received.constData(), FrameLength))
        return Finished(Error::CrcError);
    // A frame from another slave, such as a late answer to a failed request, is rejected here
    // after its CRC passes.
    if (At(Received, 0) != R.Slave || FunctionCode != R.FunctionCode)
        return Finished(Error::UnexpectedResponse);

    switch (R.FunctionCode) {
    case ReadHoldingRegisters: {
        if (At(Received, 2) != 2 * R.Quantity)
            return Finished(Error::UnexpectedResponse);
        ReplyOutcome Outcome = Finished(Error::None);
        Outcome.Registers.reserve(R.Quantity);
        for (int i = 0; i < R.Quantity; ++i)
            Outcome.Registers.append(WordAt(Received, 3 + 2 * i));
        return Outcome;
    }
    case WriteSingleRegister:
        // Function 6 echoes the written value, so the reply must repeat both the address and that
        // value.
        if (WordAt(Received, 2) != R.Address || WordAt(Received, 4) != R.Values.value(0))
            return Finished(Error::UnexpectedResponse);
        return Finished(Error::None);
    default:
        // Function 16 echoes the address and quantity, not the values.
        if (WordAt(Received, 2) != R.Address || WordAt(Received, 4) != R.Quantity)
            return Finished(Error::UnexpectedResponse);
        return Finished(Error::None);
    }
}

}
