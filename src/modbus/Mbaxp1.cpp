/*
 * Keeps the serial line settings as the control's codes and turns them into line settings only
 * when the connection opens. Every request call goes to the engine, and the engine's completion
 * reports become RequestDone or RequestError signals. Each operation that can fail stores its
 * error code for LastError, so callers read it right after the failing call. Settings put while
 * the line is open take effect at the next open.
 */
#include "Mbaxp1.h"

#include "Mbaxp1Engine.h"
#include "PortResolver.h"

namespace {

// The control's baud codes; 3 to 8 are the ones the program puts.
qint32 BaudRateOf(qint32 Code)
{
    // The code is the index. Example: code 5 gives 9600 and code 8 gives 38400.
    static constexpr qint32 Rates[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    // Codes outside the table give 0, which OpenConnection reports as a baud rate error.
    if (Code < 0 || Code >= static_cast<qint32>(std::size(Rates)))
        return 0;
    return Rates[Code];
}

}

Mbaxp1::Mbaxp1(QObject* Parent)
    : QObject(Parent)
    , Engine(new Mbaxp1Engine(
          [this](int Handle, int ErrorCode) {
              // The engine's callback reports one finished request; error code 0 means success.
              if (ErrorCode == 0)
                  Q_EMIT RequestDone(Handle);
              else
                  Q_EMIT RequestError(Handle, ErrorCode);
          },
          this))
{
}

Mbaxp1::~Mbaxp1() = default;

void Mbaxp1::SetSerialPort(int Port) { SerialPortNumber = Port; }
int Mbaxp1::SerialPort() const { return SerialPortNumber; }
void Mbaxp1::SetPortOptionA(qint32 Value) { PortOptionA = Value; }
void Mbaxp1::SetPortOptionB(qint32 Value) { PortOptionB = Value; }
void Mbaxp1::SetBaudCode(qint32 Code) { BaudCodeValue = Code; }
qint32 Mbaxp1::BaudCode() const { return BaudCodeValue; }
void Mbaxp1::SetParityCode(qint32 Code) { ParityCodeValue = Code; }
qint32 Mbaxp1::ParityCode() const { return ParityCodeValue; }
void Mbaxp1::SetStopBitsCode(qint32 Code) { StopBitsCodeValue = Code; }
qint32 Mbaxp1::StopBitsCode() const { return StopBitsCodeValue; }
void Mbaxp1::SetResponseTimeout(int Milliseconds) { ResponseTimeoutValue = Milliseconds; }
int Mbaxp1::ResponseTimeout() const { return ResponseTimeoutValue; }

bool Mbaxp1::OpenConnection()
{
    namespace Error = ModbusRtuCodec::Error;
    // A second open is refused with its own code rather than reopening the line.
    if (Engine->IsOpen()) {
        LastErrorCode = Error::AlreadyOpen;
        return false;
    }
    Mbaxp1Engine::LineSettings Line;
    Line.BaudRate = BaudRateOf(BaudCodeValue);
    Line.ResponseTimeout = ResponseTimeoutValue;
    // Parity is checked first, then stop bits, then baud rate, so a bad parity code is reported
    // even when the baud code is also bad.
    switch (ParityCodeValue) {
    case 0: Line.Parity = QSerialPort::NoParity; break;
    case 1: Line.Parity = QSerialPort::OddParity; break;
    case 2: Line.Parity = QSerialPort::EvenParity; break;
    default:
        LastErrorCode = Error::SetParityError;
        return false;
    }
    switch (StopBitsCodeValue) {
    case 0: Line.StopBits = QSerialPort::OneStop; break;
    case 1: Line.StopBits = QSerialPort::TwoStop; break;
    default:
        LastErrorCode = Error::SetStopBitsError;
        return false;
    }
    if (Line.BaudRate == 0) {
        LastErrorCode = Error::SetBaudRateError;
        return false;
    }
    // The port number becomes a device path only now, after all the codes have passed.
    Line.DevicePath = PortResolver::DevicePath(SerialPortNumber);
    LastErrorCode = Engine->Open(Line);
    return LastErrorCode == Error::None;
}

void Mbaxp1::CloseConnection() { Engine->Close(); }
bool Mbaxp1::IsOpen() const { return Engine->IsOpen(); }
int Mbaxp1::LastError() const { return LastErrorCode; }

bool Mbaxp1::DefineRead(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval)
{
    LastErrorCode = Engine->Define(Handle, Mbaxp1Engine::Kind::Read, Slave, Address, Quantity, Interval);
    // Define sets the last error on success as well, so it reflects only the latest call.
    return LastErrorCode == 0;
}

bool Mbaxp1::DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval)
{
    // A single-register write is a Define with quantity 1.
    LastErrorCode = Engine->Define(Handle, Mbaxp1Engine::Kind::Write, Slave, Address, 1, Interval);
    return LastErrorCode == 0;
}

bool Mbaxp1::DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval)
{
    LastErrorCode = Engine->Define(Handle, Mbaxp1Engine::Kind::WriteBlock, Slave, Address, Quantity, Interval);
    return LastErrorCode == 0;
}

qint16 Mbaxp1::RequestRegister(int Handle, int Index) const { return Engine->Register(Handle, Index); }

void Mbaxp1::SetRequestRegister(int Handle, int Index, qint16 Value)
{
    // Only a failure changes the last error; a success leaves any earlier code in place.
    if (!Engine->SetRegister(Handle, Index, Value))
        LastErrorCode = ModbusRtuCodec::Error::IndexError;
}

void Mbaxp1::StartCycle(int Handle) { Engine->StartCycle(Handle); }
void Mbaxp1::StopCycle(int Handle) { Engine->StopCycle(Handle); }
void Mbaxp1::SendOnce(int Handle) { Engine->SendOnce(Handle); }
bool Mbaxp1::IsBusy(int Handle) const { return Engine->IsBusy(Handle); }

QString Mbaxp1::Tag() const { return TagText; }
void Mbaxp1::SetTag(const QString& Tag) { TagText = Tag; }

QString Mbaxp1::AboutBoxText() const
{
    return QStringLiteral("Vantelo Modbus RTU master\nFunctions 3, 6 and 16 over a serial line.\nVersion %1.%2.%3")
        .arg(VANTELO_VERSION_MAJOR).arg(VANTELO_VERSION_MINOR).arg(VANTELO_VERSION_PATCH);
}
