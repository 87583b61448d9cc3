#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The line settings the simulated unit sees the master use.
struct SimLine
{
    int BaudRate = 38400;
    bool OddParity = false;
    bool EvenParity = false;   // never seen on a pty: Linux drops the parity flag there
    bool TwoStopBits = false;
    QString Text() const;
};

// The unit's Modbus side without a port: its registers, its own line settings
// (parameters 65 to 68) and what it answers to a request frame. Pure.
class SimModbusUnit
{
public:
    static constexpr int ParamCountParam = 12;
    static constexpr int ParamCommand = 3;
    static constexpr int ParamFirmwareVersion = 8;
    static constexpr int ParamMinRange = 24;
    static constexpr int ParamMaxRange = 25;
    static constexpr int ParamNearDistance = 28;
    static constexpr int ParamFarDistance = 29;
    static constexpr int ParamDistance = 32;
    static constexpr int ParamCoreDiameter = 33;
    static constexpr int ParamMaxDiameter = 34;
    static constexpr int ParamNearVoltage = 36;
    static constexpr int ParamFarVoltage = 37;
    static constexpr int ParamEchoStatus = 38;
    static constexpr int ParamOperatingMode = 39;
    static constexpr int ParamManualOutput = 40;
    static constexpr int ParamOutputVoltage = 46;
    static constexpr int ParamModbusAddress = 65;
    static constexpr int ParamBaudRate = 66;
    static constexpr int ParamParityStopBits = 67;
    static constexpr int ParamAddressingMode = 68;
    static constexpr int ParamLayoutMarker = 69;
    static constexpr quint16 LayoutMarker = 0x5555;
    static constexpr int CommandReinitialize = 1;
    static constexpr int CommandBootloader = 99;

    // Values by parameter number; parameter 12 holds the count. Signed marks
    // the parameters whose registers hold signed 16-bit numbers (none when empty).
    explicit SimModbusUnit(const QList<qint32>& InitialValues, const QList<bool>& Signed = {});
    // A unit with values of our own (no presets file).
    static QList<qint32> DefaultValues();

    int Address() const { return Registers.at(ParamModbusAddress); }
    int BaudIndex() const { return Registers.at(ParamBaudRate); }
    int ParityStopIndex() const { return Registers.at(ParamParityStopBits); }
    int Layout() const { return Registers.at(ParamAddressingMode); }
    int BaudRate() const;
    QString LineText() const;
    int ParamCount() const { return static_cast<int>(Registers.size()); }

    // Settings take the unit's own ranges; false when out of range.
    bool SetAddress(int Address);
    bool SetBaudIndex(int Index);
    bool SetParityStopIndex(int Index);
    bool SetLayout(int Layout);

    quint16 Value(int Param) const { return Registers.value(Param); }
    // The register read with the parameter's own signedness.
    qint32 Number(int Param) const;
    void SetValue(int Param, quint16 Value);

    // Whether a frame sent with these settings reaches the unit. On a pty no
    // parity is seen, so "N1" and "E1" cannot be told apart there.
    bool Hears(const SimLine& Line) const;

    struct Answer
    {
        QByteArray Reply;               // empty: no answer (broadcast, not ours)
        bool EnterBootLoader = false;
    };
    // A complete frame with a good CRC addressed to this unit. ElapsedMs moves
    // the live readings.
    Answer Serve(const QByteArray& Frame, qint64 ElapsedMs);

    // The live readings at a moment (also applied by Serve): the distance sweeps
    // from Min Range to Max Range and back, one way in SweepMs.
    static constexpr qint64 SweepMs = 60000;
    void UpdateLive(qint64 ElapsedMs);
    // Back from the boot loader: the application runs again.
    void Restart();

private:
    int ParamOfRegister(int Register) const { return Register + Layout(); }
    bool Writable(int Param, quint16 Value) const;
    void Write(int Param, quint16 Value, Answer& A);
    QByteArray Exception(quint8 FunctionCode, quint8 Code) const;

    QList<quint16> Registers;
    QList<quint16> Initial;
    QList<bool> SignedParams;
};
