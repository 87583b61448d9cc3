#include "Mbaxp1Engine.h"

#include <algorithm>
#include <cmath>

#include <poll.h>
#include <sys/ioctl.h>

namespace Error = ModbusRtuCodec::Error;

namespace {

// Longest wait for a quiet line after a failed run, in response time-outs.
constexpr int SettleLimitFactor = 4;

}

Mbaxp1Engine::Mbaxp1Engine(OutcomeHandler ReportOutcome, QObject* Parent)
    : QObject(Parent)
    , Report(std::move(ReportOutcome))
{
    ReplyTimer.setSingleShot(true);
    ReplyTimer.setTimerType(Qt::PreciseTimer);
    QuietTimer.setSingleShot(true);
    QuietTimer.setTimerType(Qt::PreciseTimer);
    connect(&ReplyTimer, &QTimer::timeout, this, &Mbaxp1Engine::ReplyTimer_Timeout);
    connect(&QuietTimer, &QTimer::timeout, this, &Mbaxp1Engine::Pump);
    connect(&Port, &QSerialPort::bytesWritten, this, &Mbaxp1Engine::Port_BytesWritten);
    connect(&Port, &QSerialPort::readyRead, this, &Mbaxp1Engine::Port_ReadyRead);
    connect(&Port, &QSerialPort::errorOccurred, this, &Mbaxp1Engine::Port_ErrorOccurred);
    LineClock.start();
}

Mbaxp1Engine::~Mbaxp1Engine() = default;

int Mbaxp1Engine::Open(const LineSettings& Settings)
{
    if (Opened)
        return Error::AlreadyOpen;
    if (Settings.ResponseTimeout <= 0)
        return Error::SetTimeoutError;
    if (Settings.DevicePath.isEmpty())
        return Error::PortNotOpened;

    Port.setPortName(Settings.DevicePath);
    if (!Port.open(QIODevice::ReadWrite)) {
        Port.clearError();
        return Error::PortNotOpened;
    }
    int Code = Error::None;
    if (!Port.setBaudRate(Settings.BaudRate))
        Code = Error::SetBaudRateError;
    else if (!Port.setDataBits(QSerialPort::Data8))
        Code = Error::SetDataBitsError;
    else if (!Port.setParity(Settings.Parity))
        Code = Error::SetParityError;
    else if (!Port.setStopBits(Settings.StopBits))
        Code = Error::SetStopBitsError;
    else
        Port.setFlowControl(QSerialPort::NoFlowControl);
    if (Code != Error::None) {
        Port.close();
        Port.clearError();
        return Code;
    }
    // Whatever waited in the line before we came is not an answer of ours.
    Port.clear(QSerialPort::Input);
    Port.readAll();
    Line = Settings;
    Opened = true;
    return Error::None;
}

void Mbaxp1Engine::Close()
{
    if (!Opened)
        return;
    Opened = false;
    ReplyTimer.stop();
    // The quiet waits outlive the connection: a late reply can still come
    // once it is open again.
    QuietTimer.stop();
    if (Current) {
        const CurrentRun Run = *Current;
        Current.reset();
        Post(Run.Handle, Run.State == Phase::Writing ? Error::WriteError : Error::ReadError, Run.OneShot);
    }
    for (const QueuedRun& Run : Queue) {
        if (Run.OneShot)
            Post(Run.Handle, Error::WriteError, true);
    }
    Queue.clear();
    for (auto& [Handle, State] : Handles) {
        State.Cycling = false;
        State.CycleQueued = false;
        State.CycleDueAfterRun = false;
        if (State.CycleTimer)
            State.CycleTimer->stop();
    }
    if (Port.isOpen())
        Port.close();
    Port.clearError();
}

Mbaxp1Engine::HandleState& Mbaxp1Engine::StateOf(int Handle)
{
    Q_ASSERT(ValidHandle(Handle));
    return Handles[Handle];
}

int Mbaxp1Engine::Define(int Handle, Kind K, int Slave, qint32 Address, int Quantity, qint32 Interval)
{
    if (!ValidHandle(Handle))
        return Error::HandleError;
    const int MaxQuantity = K == Kind::Read ? ModbusRtuCodec::MaxReadQuantity
        : K == Kind::WriteBlock ? ModbusRtuCodec::MaxWriteQuantity : 1;
    if (Slave < 1 || Slave > 247 || Quantity < 1 || Quantity > MaxQuantity
        || Address < 0 || Address + Quantity > 0x10000) {
        // The old definition is gone too: a value put for the new one must
        // never reach the old register.
        if (const auto It = Handles.find(Handle); It != Handles.end())
            It->second.Defined = false;
        return Error::IndexError;
    }

    HandleState& State = StateOf(Handle);
    State.Defined = true;
    State.Definition.Slave = static_cast<quint8>(Slave);
    State.Definition.FunctionCode = K == Kind::Read ? ModbusRtuCodec::ReadHoldingRegisters
        : K == Kind::Write ? ModbusRtuCodec::WriteSingleRegister : ModbusRtuCodec::WriteMultipleRegisters;
    State.Definition.Address = static_cast<quint16>(Address);
    State.Definition.Quantity = static_cast<quint16>(Quantity);
    State.Interval = std::max<qint32>(Interval, 0);
    State.Buffer.resize(Quantity);
    return Error::None;
}

qint16 Mbaxp1Engine::Register(int Handle, int Index) const
{
    const auto It = Handles.find(Handle);
    if (It == Handles.end() || Index < 0 || Index >= It->second.Buffer.size())
        return 0;
    return static_cast<qint16>(It->second.Buffer.at(Index));
}

bool Mbaxp1Engine::SetRegister(int Handle, int Index, qint16 Value)
{
    const auto It = Handles.find(Handle);
    if (It == Handles.end() || Index < 0 || Index >= It->second.Buffer.size())
        return false;
    It->second.Buffer[Index] = static_cast<quint16>(Value);
    return true;
}

int Mbaxp1Engine::Refusal(int Handle) const
{
    if (!ValidHandle(Handle))
        return Error::HandleError;
    const auto It = Handles.find(Handle);
    if (It == Handles.end() || !It->second.Defined)
        return Error::NotInitialized;
    if (!Opened)
        return Error::WriteError;
    return Error::None;
}

void Mbaxp1Engine::StartCycle(int Handle)
{
    if (const int Code = Refusal(Handle); Code != Error::None) {
        Post(Handle, Code, false);
        return;
    }
    HandleState& State = StateOf(Handle);
    if (State.Cycling)
        return;
    State.Cycling = true;
    if (!State.CycleTimer) {
        State.CycleTimer = std::make_unique<QTimer>();
        State.CycleTimer->setSingleShot(true);
        State.CycleTimer->setTimerType(Qt::PreciseTimer);
        connect(State.CycleTimer.get(), &QTimer::timeout, this, [this, Handle] { CycleDue(Handle); });
    }
    CycleDue(Handle);
}

void Mbaxp1Engine::StopCycle(int Handle)
{
    const auto It = Handles.find(Handle);
    if (It == Handles.end())
        return;
    HandleState& State = It->second;
    State.Cycling = false;
    State.CycleDueAfterRun = false;
    if (State.CycleTimer)
        State.CycleTimer->stop();
    if (State.CycleQueued) {
        State.CycleQueued = false;
        Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                        [Handle](const QueuedRun& Run) { return Run.Handle == Handle && !Run.OneShot; }),
            Queue.end());
    }
}

void Mbaxp1Engine::SendOnce(int Handle)
{
    const int Code = Refusal(Handle);
    if (Code == Error::HandleError) {
        Post(Handle, Code, false);
        return;
    }
    ++StateOf(Handle).OneShotsOutstanding;
    if (Code != Error::None) {
        Post(Handle, Code, true);
        return;
    }
    Queue.push_back({Handle, true});
    Pump();
}

bool Mbaxp1Engine::IsBusy(int Handle) const
{
    const auto It = Handles.find(Handle);
    return It != Handles.end() && (It->second.Cycling || It->second.OneShotsOutstanding > 0);
}

void Mbaxp1Engine::Post(int Handle, int ErrorCode, bool OneShot)
{
    // Posted, never raised inside a caller's call; the one-shot stays busy
    // until its handler starts.
    QMetaObject::invokeMethod(
        this,
        [this, Handle, ErrorCode, OneShot] {
            if (OneShot) {
                HandleState& State = StateOf(Handle);
                Q_ASSERT(State.OneShotsOutstanding > 0);
                --State.OneShotsOutstanding;
            }
            Report(Handle, ErrorCode);
        },
        Qt::QueuedConnection);
}

void Mbaxp1Engine::Pump()
{
    QuietTimer.stop();
    while (Opened && !Current && !Queue.empty()) {
        const QueuedRun Run = Queue.front();
        HandleState& State = StateOf(Run.Handle);
        if (State.Defined) {
            if (const qint64 Left = QuietWaitLeft(State.Definition.Slave); Left > 0) {
                QuietTimer.start(static_cast<int>(Left));
                return;
            }
        }
        Queue.pop_front();
        if (!Run.OneShot) {
            State.CycleQueued = false;
            if (!State.Cycling)
                continue;
        }
        if (!State.Defined) {
            // Its definition was refused after the run was asked for.
            if (!Run.OneShot)
                State.CycleTimer->start(State.Interval);
            Post(Run.Handle, Error::NotInitialized, Run.OneShot);
            continue;
        }
        StartRun(Run);
    }
}

void Mbaxp1Engine::StartRun(const QueuedRun& Run)
{
    HandleState& State = StateOf(Run.Handle);
    if (!Run.OneShot)
        State.CycleTimer->start(State.Interval);

    ++RunNumber;
    CurrentRun Started{Run.Handle, Run.OneShot, State.Definition, 0, 0, Phase::Writing, {}};
    if (Started.Request.FunctionCode != ModbusRtuCodec::ReadHoldingRegisters)
        Started.Request.Values = State.Buffer.mid(0, Started.Request.Quantity);
    const QByteArray Frame = ModbusRtuCodec::EncodeRequest(Started.Request);
    QuietWaits.erase(Started.Request.Slave);
    Started.FrameBytes = Frame.size();
    Current = Started;

    // A port that fails here ends the run from the event loop, never inside
    // this start.
    StartingRun = true;
    // A device that went away fails every run without a word to the port.
    if (Port.isOpen()) {
        Port.clear(QSerialPort::Input);
        Port.readAll();
    }
    if (!Port.isOpen() || Port.write(Frame) != Frame.size()) {
        StartingRun = false;
        Port.clearError();
        // Reported from the event loop like every other outcome; the next run
        // waits until then so a dead port cannot spin here.
        ReplyTimer.start(0);
        return;
    }
    ReplyTimer.start(TransmitMilliseconds(Frame.size()) + Line.ResponseTimeout);
    // On the line now rather than at the next pass of the event loop; what a
    // full line leaves in the buffer follows as before.
    Port.flush();
    // Taken whole: a second flush reports it written now, so the port need
    // not wake the event loop once more just to say so.
    if (Port.isOpen() && Port.bytesToWrite() == 0)
        Port.flush();
    StartingRun = false;
}

int Mbaxp1Engine::TransmitMilliseconds(qint64 Bytes) const
{
    const int BitsPerCharacter = 1 + 8 + (Line.Parity == QSerialPort::NoParity ? 0 : 1)
        + (Line.StopBits == QSerialPort::TwoStop ? 2 : 1);
    return static_cast<int>(std::ceil(static_cast<double>(Bytes) * BitsPerCharacter * 1000.0 / Line.BaudRate));
}

void Mbaxp1Engine::Port_BytesWritten(qint64 Bytes)
{
    if (!Current || Current->State != Phase::Writing)
        return;
    Current->Written += Bytes;
    if (Current->Written >= Current->FrameBytes) {
        // The time-out counts from the moment the last byte has left the wire.
        Current->State = Phase::AwaitingReply;
        ReplyTimer.start(TransmitMilliseconds(Current->FrameBytes) + Line.ResponseTimeout);
    }
}

void Mbaxp1Engine::Port_ReadyRead()
{
    const QByteArray Bytes = Port.readAll();
    if (Bytes.isEmpty())
        return;
    LastReceived = LineClock.elapsed();
    if (!Current) {
        // Nobody's answer: the tail of a late reply, which starts the wait
        // for a quiet line again.
        if (QuietTimer.isActive())
            Pump();
        return;
    }
    Current->Received += Bytes;
    const ModbusRtuCodec::ReplyOutcome Outcome = ModbusRtuCodec::AssessReply(Current->Request, Current->Received);
    if (Outcome.Complete)
        Finish(Outcome.ErrorCode, Outcome.Registers);
}

void Mbaxp1Engine::Port_ErrorOccurred(QSerialPort::SerialPortError PortError)
{
    if (PortError == QSerialPort::NoError || PortError == QSerialPort::TimeoutError)
        return;
    const bool StillThere = LineStillThere();
    if ((PortError == QSerialPort::ReadError || PortError == QSerialPort::ResourceError) && StillThere) {
        // A wake-up for bytes that a request's start flushed reads nothing,
        // which the port takes for a failure; the line is fine. A resource
        // error stopped its reading: this starts it again.
        Port.clearError();
        Port.setReadBufferSize(Port.readBufferSize());
        return;
    }
    if (Port.isOpen() && (PortError == QSerialPort::ResourceError || !StillThere)) {
        // The device went away or the far end hung up. A hung-up line stays
        // readable with nothing to read, so the port would wake us over and
        // over: it lets go now, and further runs fail on write until closed.
        Port.close();
    }
    Port.clearError();
    if (Current && (PortError == QSerialPort::WriteError || PortError == QSerialPort::ReadError
                       || PortError == QSerialPort::ResourceError)) {
        // Never inside the run's own start: the time-out handler ends it
        // from the event loop with the same code.
        if (StartingRun) {
            ReplyTimer.start(0);
            return;
        }
        Finish(Current->State == Phase::Writing ? Error::WriteError : Error::ReadError);
    }
}

bool Mbaxp1Engine::BytesWaiting()
{
    if (!Port.isOpen())
        return false;
    int Count = 0;
    return ::ioctl(static_cast<int>(Port.handle()), FIONREAD, &Count) == 0 && Count > 0;
}

bool Mbaxp1Engine::LineStillThere()
{
    if (!Port.isOpen())
        return false;
    pollfd Line{static_cast<int>(Port.handle()), POLLIN, 0};
    return ::poll(&Line, 1, 0) >= 0 && (Line.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void Mbaxp1Engine::ReplyTimer_Timeout()
{
    if (!Current)
        return;
    if (Current->State == Phase::AwaitingReply && BytesWaiting()) {
        // A reply that came in time but waits unread, because the event loop
        // was busy elsewhere, is an answer: it goes through the normal path,
        // which may end this run and start the next.
        const quint64 Run = RunNumber;
        Port.waitForReadyRead(0);
        if (!Current || RunNumber != Run)
            return;
    }
    if (Current->State == Phase::Writing)
        Finish(Error::WriteError);
    else
        Finish(Current->Received.isEmpty() ? Error::Timeout : Error::ShortReply);
}

void Mbaxp1Engine::Finish(int ErrorCode, const QList<quint16>& Registers)
{
    Q_ASSERT(Current);
    ReplyTimer.stop();
    const CurrentRun Run = *Current;
    Current.reset();

    HandleState& State = StateOf(Run.Handle);
    if (ErrorCode == Error::None && Run.Request.FunctionCode == ModbusRtuCodec::ReadHoldingRegisters
        && State.Defined && State.Definition.FunctionCode == Run.Request.FunctionCode
        && State.Definition.Quantity == Run.Request.Quantity)
        State.Buffer = Registers;
    Post(Run.Handle, ErrorCode, Run.OneShot);

    if (!Run.OneShot && State.Cycling && State.CycleDueAfterRun) {
        State.CycleDueAfterRun = false;
        State.CycleQueued = true;
        Queue.push_back({Run.Handle, false});
    }
    const bool MayStillAnswer = ErrorCode == Error::Timeout || ErrorCode == Error::CrcError
        || ErrorCode == Error::UnexpectedResponse || ErrorCode == Error::ShortReply;
    if (MayStillAnswer) {
        const qint64 Now = LineClock.elapsed();
        QuietWaits[Run.Request.Slave] = {Run.Received.isEmpty() ? Now : LastReceived, Now, Line.ResponseTimeout};
    }
    Pump();
}

qint64 Mbaxp1Engine::QuietWaitLeft(quint8 Slave)
{
    const auto It = QuietWaits.find(Slave);
    if (It == QuietWaits.end())
        return 0;
    const QuietWait& Wait = It->second;
    const qint64 QuietEnough = std::max(Wait.From, LastReceived) + Wait.Timeout;
    const qint64 Limit = Wait.FailedAt + SettleLimitFactor * Wait.Timeout;
    const qint64 Left = std::min(QuietEnough, Limit) - LineClock.elapsed();
    if (Left > 0)
        return Left;
    QuietWaits.erase(It);
    return 0;
}

void Mbaxp1Engine::CycleDue(int Handle)
{
    // A run of this handle still on the wire finishes first; the next one
    // follows it at once.
    HandleState& State = StateOf(Handle);
    if (!State.Cycling || State.CycleQueued)
        return;
    if (Current && Current->Handle == Handle && !Current->OneShot) {
        State.CycleDueAfterRun = true;
        return;
    }
    State.CycleQueued = true;
    Queue.push_back({Handle, false});
    Pump();
}
