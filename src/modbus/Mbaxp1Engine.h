#pragma once

#include "ModbusRtuCodec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The request engine behind the Modbus control: one transaction on the wire
// at a time, due runs queued in order, every run's outcome posted to the
// event loop. Never waits: the port, timers and posted calls drive it.
class Mbaxp1Engine : public QObject
{
    Q_OBJECT
public:
    struct LineSettings
    {
        QString DevicePath;
        qint32 BaudRate = 38400;
        QSerialPort::Parity Parity = QSerialPort::NoParity;
        QSerialPort::StopBits StopBits = QSerialPort::OneStop;
        int ResponseTimeout = 100;
    };

    enum class Kind { Read, Write, WriteBlock };

    static constexpr int MaxHandle = 255;

    // Called from the event loop once per run, after the run ended.
    using OutcomeHandler = std::function<void(int Handle, int ErrorCode)>;

    explicit Mbaxp1Engine(OutcomeHandler Report, QObject* Parent = nullptr);
    ~Mbaxp1Engine() override;

    // Returns the control's error code, 0 when open.
    int Open(const LineSettings& Settings);
    void Close();
    bool IsOpen() const { return Opened; }

    // Returns the control's error code, 0 when defined.
    int Define(int Handle, Kind K, int Slave, qint32 Address, int Quantity, qint32 Interval);
    qint16 Register(int Handle, int Index) const;
    bool SetRegister(int Handle, int Index, qint16 Value);

    void StartCycle(int Handle);
    void StopCycle(int Handle);
    void SendOnce(int Handle);
    bool IsBusy(int Handle) const;

private:
    struct HandleState
    {
        bool Defined = false;
        ModbusRtuCodec::Request Definition;
        qint32 Interval = 0;
        QList<quint16> Buffer;
        bool Cycling = false;
        bool CycleQueued = false;
        bool CycleDueAfterRun = false;
        int OneShotsOutstanding = 0;    // runs whose handler has not started yet
        std::unique_ptr<QTimer> CycleTimer;
    };
    struct QueuedRun
    {
        int Handle;
        bool OneShot;
    };
    enum class Phase { Writing, AwaitingReply };
    struct CurrentRun
    {
        int Handle;
        bool OneShot;
        ModbusRtuCodec::Request Request;
        qint64 FrameBytes = 0;
        qint64 Written = 0;
        Phase State = Phase::Writing;
        QByteArray Received;
    };

    static bool ValidHandle(int Handle) { return Handle >= 0 && Handle <= MaxHandle; }
    HandleState& StateOf(int Handle);
    // The error a run of the handle would end in before reaching the wire.
    int Refusal(int Handle) const;
    void Post(int Handle, int ErrorCode, bool OneShot);
    void Pump();
    void StartRun(const QueuedRun& Run);
    void Finish(int ErrorCode, const QList<quint16>& Registers = {});
    void CycleDue(int Handle);
    int TransmitMilliseconds(qint64 Bytes) const;
    void Port_BytesWritten(qint64 Bytes);
    void Port_ReadyRead();
    void Port_ErrorOccurred(QSerialPort::SerialPortError Error);
    // The device is open and neither hung up nor failing.
    bool LineStillThere();
    // Bytes the line holds that the port has not read yet.
    bool BytesWaiting();
    void ReplyTimer_Timeout();

    OutcomeHandler Report;
    QSerialPort Port;
    LineSettings Line;
    bool Opened = false;
    std::map<int, HandleState> Handles;
    std::deque<QueuedRun> Queue;
    std::optional<CurrentRun> Current;
    // Counts the runs started, so a handler knows whether its run is still on.
    quint64 RunNumber = 0;
    QTimer ReplyTimer;
    // A reply names only its slave: after a run that failed, the next request
    // to that slave waits until the line has been quiet for a whole response
    // time-out, so a late answer to the old request is never taken for the
    // new one's. Requests to other slaves go at once; a late reply then fails
    // their slave check. A line that never falls quiet still lets the request
    // go after a while.
    struct QuietWait
    {
        qint64 From;      // the failed run's last byte, or its time-out
        qint64 FailedAt;
        int Timeout;
    };
    // Milliseconds until a request to the slave may go, 0 when at once.
    qint64 QuietWaitLeft(quint8 Slave);
    std::map<quint8, QuietWait> QuietWaits;
    QTimer QuietTimer;
    // Between a run's start and its request being on the line.
    bool StartingRun = false;
    // When the last byte came in from the line, on LineClock.
    QElapsedTimer LineClock;
    qint64 LastReceived = 0;
};
