/*
 * The unit's Modbus RTU slave as plain data: one 16-bit register per parameter number, sized from
 * parameter 12, with the line-setting parameters 65 to 68 kept within range. Serve decodes a
 * request frame and answers reads, single writes and multiple writes, or a Modbus exception. Reads
 * first refresh the live readings through UpdateLive. Writes go through Writable and then Write,
 * which also acts on the command parameter. The constructor keeps a copy of the starting registers
 * as the factory values that a reinitialize command restores.
 */
#include "SimModbusUnit.h"

#include "Global.h"
#include "ModbusRtuCodec.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int BaudRates[5] = {2400, 4800, 9600, 19200, 38400};
const char* const ParityStopTexts[4] = {"N1", "N2", "E1", "O1"};

// Modbus words are high byte first: bytes 01 F4 give 500.
quint16 WordAt(const QByteArray& Bytes, int Index)
{
    return static_cast<quint16>((static_cast<quint8>(Bytes.at(Index)) << 8) | static_cast<quint8>(Bytes.at(Index + 1)));
}

void AppendWord(QByteArray& Bytes, quint16 Word)
{
    Bytes.append(static_cast<char>(Word >> 8));
    Bytes.append(static_cast<char>(Word & 0xFF));
}

}

QString SimLine::Text() const
{
    // Odd parity takes precedence over even. 9600 baud with odd parity and one stop bit reads
    // "9600 O1".
    const char Parity = OddParity ? 'O' : EvenParity ? 'E' : 'N';
    return QStringLiteral("%1 %2%3").arg(BaudRate).arg(QLatin1Char(Parity)).arg(TwoStopBits ? 2 : 1);
}

SimModbusUnit::SimModbusUnit(const QList<qint32>& InitialValues, const QList<bool>& Signed)
    : SignedParams(Signed)
{
    // Parameter 12 holds the count; the unit keeps at least the roles it has.
    int Count = InitialValues.value(ParamCountParam);
    // The register list always reaches parameter 69, the layout marker, and never exceeds 65535
    // entries. A missing or zero count gives 70 registers.
    Count = std::clamp(Count, static_cast<int>(ParamLayoutMarker) + 1, 65535);
    Registers.resize(Count);
    for (int p = 0; p < Count; ++p)
        Registers[p] = static_cast<quint16>(InitialValues.value(p));
    Registers[ParamLayoutMarker] = LayoutMarker;
    // An out-of-range line setting falls back to address 1, 38400 baud (index 4), N1 or layout 0.
    // Initial is taken after these fallbacks, so a reinitialize restores the corrected values.
    if (!SetAddress(Registers.at(ParamModbusAddress)))
        Registers[ParamModbusAddress] = 1;
    if (!SetBaudIndex(Registers.at(ParamBaudRate)))
        Registers[ParamBaudRate] = 4;
    if (!SetParityStopIndex(Registers.at(ParamParityStopBits)))
        Registers[ParamParityStopBits] = 0;
    if (!SetLayout(Registers.at(ParamAddressingMode)))
        Registers[ParamAddressingMode] = 0;
    Initial = Registers;
}

QList<qint32> SimModbusUnit::DefaultValues()
{
    QList<qint32> Values(100, 0);
    Values[ParamCountParam] = 100;
    Values[ParamMinRange] = 600;
    Values[ParamMaxRange] = 6000;
    Values[ParamNearDistance] = 1200;
    Values[ParamFarDistance] = 4800;
    Values[ParamCoreDiameter] = 300;
    Values[ParamMaxDiameter] = 3000;
    Values[ParamNearVoltage] = 0;
    Values[ParamFarVoltage] = 1000;
    Values[ParamOperatingMode] = 1;
    Values[ParamModbusAddress] = 1;
    Values[ParamBaudRate] = 4;
    return Values;
}

int SimModbusUnit::BaudRate() const
{
    return BaudRates[BaudIndex()];
}

QString SimModbusUnit::LineText() const
{
    return QStringLiteral("%1 %2").arg(BaudRate()).arg(QLatin1String(ParityStopTexts[ParityStopIndex()]));
}

bool SimModbusUnit::SetAddress(int Address)
{
    if (Address < 1 || Address > 247)
        return false;
    Registers[ParamModbusAddress] = static_cast<quint16>(Address);
    return true;
}

bool SimModbusUnit::SetBaudIndex(int Index)
{
    if (Index < 0 || Index > 4)
        return false;
    Registers[ParamBaudRate] = static_cast<quint16>(Index);
    return true;
}

bool SimModbusUnit::SetParityStopIndex(int Index)
{
    if (Index < 0 || Index > 3)
        return false;
    Registers[ParamParityStopBits] = static_cast<quint16>(Index);
    return true;
}

bool SimModbusUnit::SetLayout(int NewLayout)
{
    if (NewLayout < 0 || NewLayout > 1)
        return false;
    Registers[ParamAddressingMode] = static_cast<quint16>(NewLayout);
    return true;
}

void SimModbusUnit::SetValue(int Param, quint16 NewValue)
{
    // Out-of-range parameters and the layout marker are silently left alone. Because Write goes
    // through here, a Modbus write to parameter 69 is acknowledged but leaves the marker
    // unchanged.
    if (Param >= 0 && Param < Registers.size() && Param != ParamLayoutMarker)
        Registers[Param] = NewValue;
}

bool SimModbusUnit::Hears(const SimLine& Line) const
{
    if (Line.BaudRate != BaudRate())
        return false;
    // Parity index 0 (N1) and 2 (E1) fall to the default case, which ignores EvenParity.
    switch (ParityStopIndex()) {
    case 1: return Line.TwoStopBits && !Line.OddParity && !Line.EvenParity;
    case 3: return !Line.TwoStopBits && Line.OddParity;
    default: return !Line.TwoStopBits && !Line.OddParity;   // N1 and E1 alike on a pty
    }
}

qint32 SimModbusUnit::Number(int Param) const
{
    const quint16 Word = Registers.value(Param);
    // Signed parameters are read as two's complement, so 0xFFFF gives -1. Unknown parameters read
    // as 0, and with an empty Signed list every parameter reads unsigned.
    return SignedParams.value(Param) ? qint32(static_cast<qint16>(Word)) : qint32(Word);
}

void SimModbusUnit::UpdateLive(qint64 ElapsedMs)
{
    qint64 Low = Number(ParamMinRange);
    qint64 High = Number(ParamMaxRange);
    // A reversed or empty range falls back to 600 to 6000, which also keeps Span above zero for
    // the modulo below.
    if (High <= Low) {
        Low = 600;
        High = 6000;
    }
    const qint64 Span = High - Low;
    // Travel runs along a triangle wave. With 600 to 6000, Span is 5400. At 90000 ms, Travel is
    // 90000 × 5400 / 60000 = 8100, which is past Span, so the distance is 600 + (10800 − 8100) =
    // 3300.
    const qint64 Travel = (ElapsedMs * Span / SweepMs) % (2 * Span);
    const int Distance = static_cast<int>(Low + (Travel <= Span ? Travel : 2 * Span - Travel));
    Registers[ParamDistance] = static_cast<quint16>(Distance);
    Registers[ParamEchoStatus] = 1;

    const double NearVoltage = Number(ParamNearVoltage);
    const double FarVoltage = Number(ParamFarVoltage);
    const double Near = Number(ParamNearDistance);
    const double Far = Number(ParamFarDistance);
    double Volts = 0;
    switch (Registers.at(ParamOperatingMode)) {
    case 0:
        // In manual mode parameter 40 is scaled from 0–4095 to 0–1000, so 4095 gives 1000.
        Volts = Registers.at(ParamManualOutput) * 1000.0 / 4095.0;
        break;
    case 2: {
        // The roll's diameter grows as its surface comes nearer.
        const double Core = Number(ParamCoreDiameter);
        const double Max = Number(ParamMaxDiameter);
        const double Diameter = Core + 2.0 * (Far - Distance);
        Volts = Global::Interpolate(Diameter, Core, Max, NearVoltage, FarVoltage);
        break;
    }
    // Mode 1 and any mode other than 0 or 2 interpolate the distance between the near and far
    // distances.
    default:
        Volts = Global::Interpolate(Distance, Near, Far, NearVoltage, FarVoltage);
        break;
    }
    // Rounded half to even and clamped to 0–1000 before being stored as an unsigned register.
    Registers[ParamOutputVoltage] = static_cast<quint16>(std::clamp<qint64>(Global::RoundHalfEven(Volts), 0, 1000));
}

void SimModbusUnit::Restart()
{
    Registers[ParamCommand] = 0;
}

// Exception codes follow Modbus: 1 is an unknown function, 2 an address out of range, 3 a bad
// value or quantity.
QByteArray SimModbusUnit::Exception(quint8 FunctionCode, quint8 Code) const
{
    QByteArray Body;
    Body.append(static_cast<char>(Address()));
    Body.append(static_cast<char>(FunctionCode | 0x80));
    Body.append(static_cast<char>(Code));
    return ModbusRtuCodec::WithCrc(Body);
}

// Only the four line settings are range-checked. Any other existing parameter takes any 16-bit
// value.
bool SimModbusUnit::Writable(int Param, quint16 NewValue) const
{
    if (Param < 0 || Param >= Registers.size())
        return false;
    switch (Param) {
    case ParamModbusAddress: return NewValue >= 1 && NewValue <= 247;
    case ParamBaudRate: return NewValue <= 4;
    case ParamParityStopBits: return NewValue <= 3;
    case ParamAddressingMode: return NewValue <= 1;
    default: return true;
    }
}

void SimModbusUnit::Write(int Param, quint16 NewValue, Answer& A)
{
    SetValue(Param, NewValue);
    if (Param != ParamCommand)
        return;
    if (NewValue == CommandBootloader)
        A.EnterBootLoader = true;
    // The command register itself also returns to its initial value here. Parameters 65 to 68 keep
    // their current values, so the master can still reach the unit.
    if (NewValue == CommandReinitialize) {
        // Factory values, but the unit stays reachable where it is.
        const QList<quint16> Keep = Registers.mid(ParamModbusAddress, 4);
        Registers = Initial;
        for (int i = 0; i < Keep.size(); ++i)
            Registers[ParamModbusAddress + i] = Keep.at(i);
    }
}

SimModbusUnit::Answer SimModbusUnit::Serve(const QByteArray& Frame, qint64 ElapsedMs)
{
    Answer A;
    const quint8 FunctionCode = static_cast<quint8>(Frame.at(1));
    QByteArray Body;
    // The address is taken before any write, so a write that changes parameter 65 is still
    // answered from the old address.
    Body.append(static_cast<char>(Address()));
    Body.append(static_cast<char>(FunctionCode));

    switch (FunctionCode) {
    case ModbusRtuCodec::ReadHoldingRegisters: {
        const int First = WordAt(Frame, 2);
        const int Quantity = WordAt(Frame, 4);
        // The quantity is checked before the range, so a bad quantity gets code 3 even when it
        // also overruns.
        if (Quantity < 1 || Quantity > ModbusRtuCodec::MaxReadQuantity) {
            A.Reply = Exception(FunctionCode, 3);
            return A;
        }
        // ParamOfRegister adds the layout: with layout 1, register 39 is parameter 40.
        if (ParamOfRegister(First) + Quantity > Registers.size()) {
            A.Reply = Exception(FunctionCode, 2);
            return A;
        }
        UpdateLive(ElapsedMs);
        Body.append(static_cast<char>(2 * Quantity));
        for (int i = 0; i < Quantity; ++i)
            AppendWord(Body, Registers.at(ParamOfRegister(First + i)));
        break;
    }
    case ModbusRtuCodec::WriteSingleRegister: {
        const int Param = ParamOfRegister(WordAt(Frame, 2));
        const quint16 NewValue = WordAt(Frame, 4);
        if (Param >= Registers.size()) {
            A.Reply = Exception(FunctionCode, 2);
            return A;
        }
        if (!Writable(Param, NewValue)) {
            A.Reply = Exception(FunctionCode, 3);
            return A;
        }
        Write(Param, NewValue, A);
        // The reply echoes the register address and the value as received.
        Body.append(Frame.mid(2, 4));
        break;
    }
    case ModbusRtuCodec::WriteMultipleRegisters: {
        const int First = ParamOfRegister(WordAt(Frame, 2));
        const int Quantity = WordAt(Frame, 4);
        // The byte count field must equal twice the quantity, and the frame must be 9 + 2 ×
        // quantity bytes long: address, function, first, quantity, count, data and CRC.
        if (Quantity < 1 || Quantity > ModbusRtuCodec::MaxWriteQuantity
            || static_cast<quint8>(Frame.at(6)) != 2 * Quantity || Frame.size() != 9 + 2 * Quantity) {
            A.Reply = Exception(FunctionCode, 3);
            return A;
        }
        if (First + Quantity > Registers.size()) {
            A.Reply = Exception(FunctionCode, 2);
            return A;
        }
        // Every value is checked before any is written, so a refused request changes no register.
        for (int i = 0; i < Quantity; ++i) {
            if (!Writable(First + i, WordAt(Frame, 7 + 2 * i))) {
                A.Reply = Exception(FunctionCode, 3);
                return A;
            }
        }
        for (int i = 0; i < Quantity; ++i)
            Write(First + i, WordAt(Frame, 7 + 2 * i), A);
        // The reply echoes the first register and the quantity.
        Body.append(Frame.mid(2, 4));
        break;
    }
    default:
        A.Reply = Exception(FunctionCode, 1);
        return A;
    }
    A.Reply = ModbusRtuCodec::WithCrc(Body);
    return A;
}
