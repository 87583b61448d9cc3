/*
 * Serves the Modbus units that share one pseudo-terminal. Bytes from SimPty collect in Incoming,
 * TakeFrames cuts them into frames by function code, and Dispatch hands each frame to the unit at
 * its address, then sends the reply back through ApplyFault. Bytes that form no known frame wait
 * for GapTimer. When a unit's answer asks for it, or on the "boot" command, bytes go to the boot
 * loader instead until it requests a run, and then the unit that entered it restarts.
 */
#include "SimUnit.h"

#include "ModbusRtuCodec.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>

#include <cstdio>

namespace {

// Quiet time after which an unfinished frame is given up.
constexpr int FrameGapMs = 100;

}

SimUnit::SimUnit(QObject* Parent)
    : QObject(Parent)
{
    Units.push_back(std::make_unique<SimModbusUnit>(SimModbusUnit::DefaultValues()));
    GapTimer.setSingleShot(true);
    connect(&GapTimer, &QTimer::timeout, this, [this] {
        // This fires only after FrameGapMs with no new bytes, because Pty_Received restarts the
        // timer on every arrival. A buffer of at least 4 bytes whose CRC checks over its whole
        // length is served as one frame, and anything else is dropped.
        if (Incoming.isEmpty())
            return;
        // A function we do not know has no length to go by: judge it whole.
        if (Incoming.size() >= 4 && ModbusRtuCodec::CrcValid(Incoming.constData(), Incoming.size()))
            Dispatch(Incoming);
        else
            Log(QStringLiteral("dropped %1 bytes that made no frame").arg(Incoming.size()));
        Incoming.clear();
    });
    connect(&Pty, &SimPty::Received, this, &SimUnit::Pty_Received);
    Clock.start();
}

SimUnit::~SimUnit()
{
    // The link is removed only while it still points at this unit's slave device, so a link that
    // now points elsewhere is kept.
    if (!LinkPath.isEmpty() && QFileInfo(LinkPath).symLinkTarget() == QFileInfo(Pty.SlavePath()).absoluteFilePath())
        QFile::remove(LinkPath);
}

bool SimUnit::Start(const QString& Link, QString* ErrorText)
{
    if (!Pty.Open(ErrorText))
        return false;
    if (!Link.isEmpty()) {
        // Any file already at Link is removed first, because QFile::link does not overwrite an
        // existing entry.
        QFile::remove(Link);
        if (!QFile::link(Pty.SlavePath(), Link)) {
            *ErrorText = QStringLiteral("cannot create the link %1").arg(Link);
            return false;
        }
        LinkPath = Link;
    }
    return true;
}

void SimUnit::Disconnect()
{
    Pty.Close();
    Incoming.clear();
    GapTimer.stop();
}

SimModbusUnit& SimUnit::AddUnit(const QList<qint32>& Values, const QList<bool>& Signed)
{
    Units.push_back(std::make_unique<SimModbusUnit>(Values, Signed));
    return *Units.back();
}

void SimUnit::ReplaceUnit(const QList<qint32>& Values, const QList<bool>& Signed)
{
    Units.front() = std::make_unique<SimModbusUnit>(Values, Signed);
    // BootUnit may point at the unit just destroyed, so it is cleared.
    BootUnit = nullptr;
}

void SimUnit::SetFault(Fault F, int Count, int Argument)
{
    CurrentFault = F;
    FaultCount = Count;
    FaultArgument = Argument;
}

void SimUnit::EnterBootLoader()
{
    // A unit already picked by Dispatch or Command is kept; otherwise the first unit is the one
    // restarted on leaving.
    if (!BootUnit)
        BootUnit = &Unit();
    BootMode = true;
    Boot.EnterBootMode();
    Incoming.clear();
    GapTimer.stop();
    Log(QStringLiteral("boot loader entered"));
}

void SimUnit::Log(const QString& Text) const
{
    if (!Logging)
        return;
    std::fprintf(stderr, "vantelo-sim: %s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void SimUnit::Pty_Received(const QByteArray& Bytes)
{
    if (BootMode) {
        // Comparing the frame count before and after tells a request the boot loader left
        // unanswered apart from bytes that completed no frame.
        const int FramesBefore = Boot.FramesReceived();
        const QByteArray Reply = Boot.Receive(Bytes);
        if (!Reply.isEmpty())
            Pty.Send(Reply);
        else if (Boot.FramesReceived() > FramesBefore)
            Log(QStringLiteral("boot request left unanswered"));
        if (Boot.RunRequested()) {
            Boot.ClearRunRequest();
            BootMode = false;
            // BootUnit can be null here after ReplaceUnit, and then no unit is restarted.
            if (BootUnit) {
                BootUnit->Restart();
                // The application now running reports the version of the image just flashed.
                const int Version = Boot.FirmwareVersion();
                if (Version >= 0)
                    BootUnit->SetValue(SimModbusUnit::ParamFirmwareVersion, static_cast<quint16>(Version));
            }
            BootUnit = nullptr;
            Log(QStringLiteral("boot loader left; application runs"));
        }
        return;
    }
    Incoming += Bytes;
    TakeFrames();
    // The timer restarts on every arrival, so it measures quiet time since the last byte, and an
    // empty buffer needs no timer.
    if (!Incoming.isEmpty())
        GapTimer.start(FrameGapMs);
    else
        GapTimer.stop();
}

void SimUnit::TakeFrames()
{
    // The length depends on the function: 3 and 6 are always 8 bytes, and 16 is 9 plus the byte
    // count at offset 6, so 4 data bytes give 13. BootMode is checked because a dispatched frame
    // can enter the boot loader.
    while (Incoming.size() >= 4 && !BootMode) {
        const quint8 FunctionCode = static_cast<quint8>(Incoming.at(1));
        int Length = 0;
        if (FunctionCode == ModbusRtuCodec::ReadHoldingRegisters || FunctionCode == ModbusRtuCodec::WriteSingleRegister)
            Length = 8;
        else if (FunctionCode == ModbusRtuCodec::WriteMultipleRegisters && Incoming.size() >= 7)
            Length = 9 + static_cast<quint8>(Incoming.at(6));
        if (Length == 0 || Incoming.size() < Length)
            return;   // the gap timer decides
        const QByteArray Frame = Incoming.left(Length);
        Incoming.remove(0, Length);
        // After a bad CRC the frame boundaries are no longer known, so the whole buffer is
        // dropped.
        if (!ModbusRtuCodec::CrcValid(Frame.constData(), Frame.size())) {
            LastSeen = Pty.Line();
            ++RefusedCount;
            Log(QStringLiteral("refused a frame with a bad CRC at %1").arg(LastSeen.Text()));
            Incoming.clear();
            Q_EMIT FrameHandled(static_cast<quint8>(Frame.at(0)), FunctionCode, false);
            return;
        }
        Dispatch(Frame);
    }
}

void SimUnit::Dispatch(const QByteArray& Frame)
{
    LastSeen = Pty.Line();
    const int Slave = static_cast<quint8>(Frame.at(0));
    const int FunctionCode = static_cast<quint8>(Frame.at(1));
    SimModbusUnit* Target = nullptr;
    // There is no break, so when two units share an address the last one in Units takes the frame.
    for (const auto& Candidate : Units) {
        if (Candidate->Address() == Slave)
            Target = Candidate.get();
    }
    // A unit whose own line settings differ from those the master set refuses the frame, just as a
    // missing address does, and both count as refused.
    if (!Target || !Target->Hears(LastSeen)) {
        ++RefusedCount;
        Log(Target ? QStringLiteral("refused slave %1 function %2 at %3: the unit runs at %4")
                         .arg(Slave).arg(FunctionCode).arg(LastSeen.Text(), Target->LineText())
                   : QStringLiteral("refused slave %1 function %2 at %3: no unit there")
                         .arg(Slave).arg(FunctionCode).arg(LastSeen.Text()));
        Q_EMIT FrameHandled(Slave, FunctionCode, false);
        return;
    }

    const SimModbusUnit::Answer A = Target->Serve(Frame, Clock.elapsed());
    ++AnsweredCount;
    int DelayMs = 0;
    const QByteArray Reply = ApplyFault(A.Reply, Slave, FunctionCode, &DelayMs);
    Log(QStringLiteral("answered slave %1 function %2 register %3 at %4 with %5 bytes%6")
            .arg(Slave).arg(FunctionCode)
            .arg((static_cast<quint8>(Frame.at(2)) << 8) | static_cast<quint8>(Frame.at(3)))
            .arg(LastSeen.Text()).arg(Reply.size())
            .arg(DelayMs > 0 ? QStringLiteral(" after %1 ms").arg(DelayMs) : QString()));
    // A delayed reply goes out from a timer that holds its own copy of Reply, after DelayMs, even
    // if more frames arrive meanwhile.
    if (DelayMs > 0)
        QTimer::singleShot(DelayMs, this, [this, Reply] { Pty.Send(Reply); });
    else if (!Reply.isEmpty())
        Pty.Send(Reply);
    // The reply is queued before the boot loader takes over, so the master still gets the answer
    // to the request that switched modes.
    if (A.EnterBootLoader) {
        BootUnit = Target;
        EnterBootLoader();
    }
    Q_EMIT FrameHandled(Slave, FunctionCode, true);
}

QByteArray SimUnit::ApplyFault(const QByteArray& Reply, int Slave, int FunctionCode, int* DelayMs)
{
    // Empty replies pass through untouched and use up no count. A negative FaultCount never
    // decrements; with a Count of 2, the second faulted answer brings it to 0 and switches the
    // fault off.
    if (CurrentFault == Fault::None || FaultCount == 0 || Reply.isEmpty())
        return Reply;
    const Fault F = CurrentFault;
    if (FaultCount > 0 && --FaultCount == 0)
        CurrentFault = Fault::None;

    QByteArray Faulty = Reply;
    switch (F) {
    case Fault::Silence:
        return {};
    case Fault::WrongCrc:
        // XOR with 0x5A flips four bits of the last CRC byte, so the CRC no longer checks.
        Faulty[Faulty.size() - 1] = static_cast<char>(Faulty.at(Faulty.size() - 1) ^ 0x5A);
        return Faulty;
    case Fault::ShortReply:
        return Faulty.left(Faulty.size() / 2);
    case Fault::WrongSlave:
        Faulty.chop(2);
        // Strips the CRC, sets the address to the next one round 1..247 (1 gives 2, 247 gives 1)
        // and recomputes the CRC, so only the address is wrong.
        Faulty[0] = static_cast<char>(Slave % 247 + 1);
        return ModbusRtuCodec::WithCrc(Faulty);
    case Fault::Exception: {
        QByteArray Body;
        Body.append(static_cast<char>(Slave));
        // This builds a Modbus exception reply: the function with its high bit set, followed by
        // the code from FaultArgument.
        Body.append(static_cast<char>(FunctionCode | 0x80));
        Body.append(static_cast<char>(FaultArgument));
        return ModbusRtuCodec::WithCrc(Body);
    }
    case Fault::Delay:
        *DelayMs = FaultArgument;
        return Faulty;
    case Fault::None:
        break;
    }
    return Faulty;
}

bool SimUnit::ParseFault(const QString& Text, Fault* F, int* Argument)
{
    // "delay:250" splits into Kind "delay" and Value "250". With no colon, Value is empty and the
    // argument is 0.
    const QString Kind = Text.section(QLatin1Char(':'), 0, 0);
    const QString Value = Text.section(QLatin1Char(':'), 1);
    bool NumberOk = true;
    *Argument = Value.isEmpty() ? 0 : Value.toInt(&NumberOk);
    if (!NumberOk || *Argument < 0)
        return false;
    static const QHash<QString, Fault> Kinds = {
        {QStringLiteral("none"), Fault::None},       {QStringLiteral("silence"), Fault::Silence},
        {QStringLiteral("crc"), Fault::WrongCrc},    {QStringLiteral("short"), Fault::ShortReply},
        {QStringLiteral("slave"), Fault::WrongSlave}, {QStringLiteral("exception"), Fault::Exception},
        {QStringLiteral("delay"), Fault::Delay},
    };
    if (!Kinds.contains(Kind))
        return false;
    *F = Kinds.value(Kind);
    if (*F == Fault::Exception && (*Argument < 1 || *Argument > 255))
        return false;
    return true;
}

bool SimUnit::Command(const QString& Line, QString* ErrorText)
{
    const QStringList Words = Line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Words.isEmpty())
        return true;
    bool CountOk = true;
    // Count is -1 when no third word is given. A third word that is not a number makes CountOk
    // false, and the command fails.
    const int Count = Words.size() > 2 ? Words.at(2).toInt(&CountOk) : -1;
    const QString Verb = Words.at(0);
    if (Verb == QLatin1String("fault") && Words.size() >= 2 && CountOk) {
        Fault F = Fault::None;
        int Argument = 0;
        if (ParseFault(Words.at(1), &F, &Argument)) {
            SetFault(F, Count, Argument);
            return true;
        }
    } else if (Verb == QLatin1String("bootfault") && Words.size() >= 2 && CountOk) {
        static const QHash<QString, SimBootLoader::Fault> Kinds = {
            {QStringLiteral("none"), SimBootLoader::Fault::None},
            {QStringLiteral("drop"), SimBootLoader::Fault::DropReply},
            {QStringLiteral("corrupt"), SimBootLoader::Fault::CorruptReply},
        };
        if (Kinds.contains(Words.at(1))) {
            // A boot fault given without a count applies once, not until switched off.
            Boot.SetFault(Kinds.value(Words.at(1)), Count < 0 ? 1 : Count);
            return true;
        }
    } else if (Verb == QLatin1String("set") && Words.size() == 3) {
        bool ParamOk = false;
        bool ValueOk = false;
        const int Param = Words.at(1).toInt(&ParamOk);
        const int Value = Words.at(2).toInt(&ValueOk);
        // Accepts both signed and unsigned 16-bit values, and the cast to quint16 turns -1 into
        // 65535.
        if (ParamOk && ValueOk && Param >= 0 && Param < Unit().ParamCount() && Value >= -32768 && Value <= 65535) {
            Unit().SetValue(Param, static_cast<quint16>(Value));
            return true;
        }
    } else if (Verb == QLatin1String("boot") && Words.size() == 1) {
        BootUnit = &Unit();
        EnterBootLoader();
        return true;
    }
    *ErrorText = QStringLiteral("not understood: %1").arg(Line.simplified());
    return false;
}
