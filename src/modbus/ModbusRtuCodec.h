#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Modbus RTU frames of the three functions the unit speaks: building requests
// and judging the bytes that come back. Pure; no port, no clock.
namespace ModbusRtuCodec {

enum Function : quint8 {
    ReadHoldingRegisters = 0x03,
    WriteSingleRegister = 0x06,
    WriteMultipleRegisters = 0x10,
};

// Largest quantities one frame can carry.
inline constexpr int MaxReadQuantity = 125;
inline constexpr int MaxWriteQuantity = 123;

// The control's error codes a reply can end in (texts: CommSettings).
namespace Error {
inline constexpr int None = 0;
inline constexpr int IllegalFunction = 1;
inline constexpr int IllegalDataAddress = 2;
inline constexpr int SlaveDeviceFailure = 3;
inline constexpr int Acknowledge = 4;
inline constexpr int SlaveDeviceBusy = 5;
inline constexpr int NegativeAcknowledge = 6;
inline constexpr int MemoryParityError = 7;
inline constexpr int IllegalDataValue = 8;    // no text of its own
inline constexpr int OtherException = 9;      // no text of its own
inline constexpr int Timeout = 10;
inline constexpr int CrcError = 11;
inline constexpr int UnexpectedResponse = 12;
inline constexpr int ShortReply = 13;
inline constexpr int WriteError = 14;
inline constexpr int ReadError = 15;
inline constexpr int HandleError = 20;
inline constexpr int IndexError = 22;
inline constexpr int NotInitialized = 23;
inline constexpr int SetTimeoutError = 40;
inline constexpr int SetBaudRateError = 42;
inline constexpr int SetParityError = 43;
inline constexpr int SetStopBitsError = 44;
inline constexpr int SetDataBitsError = 45;
inline constexpr int PortNotOpened = 47;
inline constexpr int AlreadyOpen = 48;
}

// One request as it goes on the wire.
struct Request
{
    quint8 Slave = 1;
    quint8 FunctionCode = ReadHoldingRegisters;
    quint16 Address = 0;
    quint16 Quantity = 1;
    QList<quint16> Values;   // the registers to write (function 6: one)
};

// What the bytes received so far amount to.
struct ReplyOutcome
{
    bool Complete = false;       // false: wait for more bytes
    int ErrorCode = Error::None;
    QList<quint16> Registers;    // a read's registers when ErrorCode is 0
};

quint16 Crc16(const char* Data, qsizetype Length);
inline quint16 Crc16(const QByteArray& Bytes) { return Crc16(Bytes.constData(), Bytes.size()); }

// Appends the CRC, low byte first.
QByteArray WithCrc(QByteArray Body);
bool CrcValid(const char* Frame, qsizetype Length);

QByteArray EncodeRequest(const Request& R);

// Bytes in a complete normal reply to R.
int ExpectedReplyLength(const Request& R);

// Judges the bytes received after R was sent. Incomplete frames wait; a
// complete one is checked for CRC first, then slave, function, count and echo.
ReplyOutcome AssessReply(const Request& R, const QByteArray& Received);

// An exception reply's code as the control's error code.
int ExceptionToError(quint8 ExceptionCode);

}
