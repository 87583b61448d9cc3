#pragma once

#include "SimBootLoader.h"
#include "SimModbusUnit.h"
#include "SimPty.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

// The simulated unit on its pseudo-terminal: Modbus at its own address and
// line settings, fault switches for tests, and the boot loader once told to
// enter it. Several units may share the line; each answers only its own
// address under its own settings.
class SimUnit : public QObject
{
    Q_OBJECT
public:
    enum class Fault { None, Silence, WrongCrc, ShortReply, WrongSlave, Exception, Delay };

    explicit SimUnit(QObject* Parent = nullptr);
    ~SimUnit() override;

    // Opens the pty; Link (may be empty) becomes a symbolic link to it.
    bool Start(const QString& Link, QString* ErrorText);
    QString DevicePath() const { return Pty.SlavePath(); }
    // The line is lost (an adapter pulled): the pty closes. The unit keeps its
    // state; Start again brings a line back.
    void Disconnect();

    // The first unit is made by the constructor from default values.
    SimModbusUnit& Unit(int Index = 0) { return *Units.at(static_cast<size_t>(Index)); }
    SimModbusUnit& AddUnit(const QList<qint32>& Values, const QList<bool>& Signed = {});
    void ReplaceUnit(const QList<qint32>& Values, const QList<bool>& Signed = {});

    // The next Count answers (negative: all until switched off) suffer the fault.
    // Argument: the exception code, or the delay in milliseconds.
    void SetFault(Fault F, int Count = -1, int Argument = 0);
    // "silence", "crc", "short", "slave", "exception:N", "delay:MS", "none".
    static bool ParseFault(const QString& Text, Fault* F, int* Argument);
    // One control line: "fault KIND [COUNT]", "bootfault drop|corrupt|none [COUNT]",
    // "set PARAM VALUE", "boot". False with a reason when not understood.
    bool Command(const QString& Line, QString* ErrorText);
    SimBootLoader& BootLoader() { return Boot; }
    void EnterBootLoader();
    bool InBootLoader() const { return BootMode; }
    void SetLogging(bool On) { Logging = On; }

    int Answered() const { return AnsweredCount; }
    int Refused() const { return RefusedCount; }
    // The line settings of the last frame received.
    SimLine LastLine() const { return LastSeen; }

Q_SIGNALS:
    // After every complete frame: whether a unit took it (a reply may still be
    // held back by a fault).
    void FrameHandled(int Slave, int FunctionCode, bool Taken);

private:
    void Pty_Received(const QByteArray& Bytes);
    void TakeFrames();
    void Dispatch(const QByteArray& Frame);
    QByteArray ApplyFault(const QByteArray& Reply, int Slave, int FunctionCode, int* DelayMs);
    void Log(const QString& Text) const;

    SimPty Pty;
    std::vector<std::unique_ptr<SimModbusUnit>> Units;
    QString LinkPath;
    QByteArray Incoming;
    QTimer GapTimer;
    QElapsedTimer Clock;
    SimBootLoader Boot;
    bool BootMode = false;
    SimModbusUnit* BootUnit = nullptr;
    Fault CurrentFault = Fault::None;
    int FaultCount = 0;
    int FaultArgument = 0;
    bool Logging = false;
    int AnsweredCount = 0;
    int RefusedCount = 0;
    SimLine LastSeen;
};
