#include "CommSettings.h"
#include "Mbaxp1.h"
#include "ModbusRtuCodec.h"
#include "OnlineRig.h"
#include "ProcessCpu.h"
#include "SimOnPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Every event as it reached a handler, with what IsBusy said at that moment.
struct Event
{
    int Handle;
    int Code;
    bool BusyInHandler;
};

class Recorder
{
public:
    explicit Recorder(Mbaxp1& Control)
    {
        QObject::connect(&Control, &Mbaxp1::RequestDone, &Control,
            [this, &Control](int Handle) { Events.append({Handle, 0, Control.IsBusy(Handle)}); });
        QObject::connect(&Control, &Mbaxp1::RequestError, &Control, [this, &Control](int Handle, int Code) {
            Events.append({Handle, Code, Control.IsBusy(Handle)});
        });
    }
    QList<Event> Events;
};

// Counts the passes of the event loop that woke for a notifier of one kind,
// while installed on the application.
struct WakeUps : QObject
{
    explicit WakeUps(QSocketNotifier::Type Counted)
        : Kind(Counted)
    {
    }
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        const auto* Notifier = qobject_cast<QSocketNotifier*>(Watched);
        if (E->type() == QEvent::SockAct && Notifier && Notifier->type() == Kind)
            ++Count;
        return false;
    }
    QSocketNotifier::Type Kind;
    int Count = 0;
};

// A bare peer on a pty that answers each request as told: a step {ms, n}
// has the reply's first n bytes out ms after the request came in. A request
// past the script, or with no steps, is never answered.
class ScriptedPeer : public QObject
{
public:
    using Answer = QList<int>;  // ms, bytes, ms, bytes...

    explicit ScriptedPeer(QList<Answer> Script)
        : Answers(std::move(Script))
    {
        Clock.start();
        connect(&Pty, &SimPty::Received, this, [this](const QByteArray& Bytes) { Received(Bytes); });
    }
    bool Open(QString* Error)
    {
        if (!Pty.Open(Error))
            return false;
        MapPort(1, Pty.SlavePath());
        return true;
    }

    QList<qint64> RequestAt;  // when each request was whole, on Clock
    QList<qint64> ReplyEndAt;  // when each request's last reply bytes went out, -1 never
    // Called when the first request's reply has begun to go out.
    std::function<void()> OnFirstReplyBegun;

private:
    void Received(const QByteArray& Bytes)
    {
        Incoming += Bytes;
        // Reads and single writes are both eight bytes long.
        while (Incoming.size() >= 8) {
            const QByteArray Request = Incoming.left(8);
            Incoming.remove(0, 8);
            RequestAt << Clock.elapsed();
            ReplyEndAt << -1;
            const Answer Steps = Answers.value(RequestAt.size() - 1);
            const QByteArray Reply = ReplyTo(Request);
            int Sent = 0;
            for (int i = 0; i + 1 < Steps.size(); i += 2) {
                auto* Step = new QTimer(this);
                Step->setSingleShot(true);
                Step->setTimerType(Qt::PreciseTimer);
                const QByteArray Chunk = Reply.mid(Sent, Steps.at(i + 1) - Sent);
                const qsizetype Index = RequestAt.size() - 1;
                const bool First = Index == 0 && Sent == 0;
                connect(Step, &QTimer::timeout, this, [this, Step, Chunk, First, Index] {
                    Pty.Send(Chunk);
                    ReplyEndAt[Index] = Clock.elapsed();
                    if (First && OnFirstReplyBegun)
                        OnFirstReplyBegun();
                    Step->deleteLater();
                });
                Step->start(Steps.at(i));
                Sent = Steps.at(i + 1);
            }
        }
    }
    static QByteArray ReplyTo(const QByteArray& Request)
    {
        if (Request.at(1) != ModbusRtuCodec::ReadHoldingRegisters)
            return Request;  // a single write is acknowledged by its echo
        const int Quantity = static_cast<quint8>(Request.at(5));
        QByteArray Body = Request.left(2);
        Body.append(static_cast<char>(2 * Quantity));
        for (int i = 0; i < Quantity; ++i)
            Body.append("\x12\x34", 2);
        return ModbusRtuCodec::WithCrc(Body);
    }

    SimPty Pty;
    QList<Answer> Answers;
    QByteArray Incoming;
    QElapsedTimer Clock;
};

// A bare pty that port 1 maps to, its far end read and written straight.
struct BarePty
{
    BarePty()
        : Far(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        if (Far >= 0 && ::grantpt(Far) == 0 && ::unlockpt(Far) == 0) {
            MapPort(1, QString::fromLocal8Bit(::ptsname(Far)));
        } else if (Far >= 0) {
            ::close(Far);
            Far = -1;
        }
    }
    ~BarePty()
    {
        if (Far >= 0)
            ::close(Far);
    }
    Q_DISABLE_COPY_MOVE(BarePty)

    int Far;
};

constexpr int Unit = 1;
constexpr int ReadHandle = 1;
constexpr int WriteHandle = 0;
constexpr int BlockHandle = 4;
constexpr int Timeout = 150;

// The time-out of the late reply cases.
constexpr int LateTimeout = 500;
// When the request after a late reply is asked for.
enum NextRequest { Queued, AfterReadEvent, DuringReadReply };

}

class TestMbaxp1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimOnPort> Line;
    std::unique_ptr<Mbaxp1> Control;
    std::unique_ptr<Recorder> Seen;

    void OpenAt(int BaudIndex, int ParityStop)
    {
        CommSettings::SetMbaxp1CommProperties(*Control, 1, BaudIndex, ParityStop, Timeout);
        QVERIFY(Control->OpenConnection());
        QCOMPARE(Control->LastError(), 0);
    }

    // One run of a one-shot request: exactly one event, posted, busy until then.
    Event RunOnce(int Handle)
    {
        const qsizetype Before = Seen->Events.size();
        Control->SendOnce(Handle);
        [&] {
            QCOMPARE(Seen->Events.size(), Before);
            QVERIFY(Control->IsBusy(Handle));
            QTRY_COMPARE_WITH_TIMEOUT(Seen->Events.size(), Before + 1, 5000);
        }();
        return Seen->Events.value(Before, {Handle, -1, true});
    }

private Q_SLOTS:
    void init()
    {
        Line = std::make_unique<SimOnPort>();
        QVERIFY(Line->Started);
        Control = std::make_unique<Mbaxp1>();
        Seen = std::make_unique<Recorder>(*Control);
    }
    void cleanup()
    {
        Seen.reset();
        Control.reset();
        Line.reset();
    }

    void ReadsAndWritesTheUnit()
    {
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 65, 5, 1000));
        Event E = RunOnce(ReadHandle);
        QCOMPARE(E.Code, 0);
        QVERIFY(!E.BusyInHandler);
        QVERIFY(!Control->IsBusy(ReadHandle));
        // Address, baud index, parity/stop index, layout, the layout marker.
        QCOMPARE(Control->RequestRegister(ReadHandle, 0), 1);
        QCOMPARE(Control->RequestRegister(ReadHandle, 1), 4);
        QCOMPARE(Control->RequestRegister(ReadHandle, 4), 0x5555);

        QVERIFY(Control->DefineWrite(WriteHandle, Unit, 40, 1000));
        Control->SetRequestRegister(WriteHandle, 0, -1);
        E = RunOnce(WriteHandle);
        QCOMPARE(E.Code, 0);
        QCOMPARE(Line->Sim.Unit().Value(40), 0xFFFF);

        QVERIFY(Control->DefineWriteBlock(BlockHandle, Unit, 81, 3, 4000));
        for (int i = 0; i < 3; ++i)
            Control->SetRequestRegister(BlockHandle, i, static_cast<qint16>(-100 * (i + 1)));
        E = RunOnce(BlockHandle);
        QCOMPARE(E.Code, 0);
        QCOMPARE(static_cast<qint16>(Line->Sim.Unit().Value(83)), -300);
    }

    void FaultsGiveTheirCodes_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Argument");
        QTest::addColumn<int>("Code");
        QTest::newRow("silence") << int(SimUnit::Fault::Silence) << 0 << 10;
        QTest::newRow("wrong crc") << int(SimUnit::Fault::WrongCrc) << 0 << 11;
        QTest::newRow("wrong slave") << int(SimUnit::Fault::WrongSlave) << 0 << 12;
        QTest::newRow("short reply") << int(SimUnit::Fault::ShortReply) << 0 << 13;
        QTest::newRow("illegal data address") << int(SimUnit::Fault::Exception) << 2 << 2;
        QTest::newRow("illegal data value: no text") << int(SimUnit::Fault::Exception) << 3 << 8;
        QTest::newRow("slave device failure") << int(SimUnit::Fault::Exception) << 4 << 3;
        QTest::newRow("busy") << int(SimUnit::Fault::Exception) << 6 << 5;
    }
    void FaultsGiveTheirCodes()
    {
        QFETCH(int, Kind);
        QFETCH(int, Argument);
        QFETCH(int, Code);
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 99, 1000));
        Line->Sim.SetFault(static_cast<SimUnit::Fault>(Kind), 1, Argument);
        const Event Failed = RunOnce(ReadHandle);
        QCOMPARE(Failed.Code, Code);
        QVERIFY(!Failed.BusyInHandler);
        // The line recovers, and the failure left no second event behind.
        const Event Next = RunOnce(ReadHandle);
        QCOMPARE(Next.Code, 0);
        QCOMPARE(Seen->Events.size(), 2);
    }

    void RefusedRunsArePostedOnce_data()
    {
        QTest::addColumn<bool>("Open");
        QTest::addColumn<int>("Handle");
        QTest::addColumn<int>("Code");
        QTest::newRow("closed") << false << ReadHandle << 14;
        QTest::newRow("undefined handle") << true << 2 << 23;
        QTest::newRow("undefined handle while closed") << false << 2 << 23;
        QTest::newRow("handle out of range") << true << 300 << 20;
    }
    void RefusedRunsArePostedOnce()
    {
        QFETCH(bool, Open);
        QFETCH(int, Handle);
        QFETCH(int, Code);
        if (Open)
            OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 1, 1000));
        Control->SendOnce(Handle);
        QVERIFY(Seen->Events.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Seen->Events.size(), 1, 5000);
        QCOMPARE(Seen->Events.at(0).Handle, Handle);
        QCOMPARE(Seen->Events.at(0).Code, Code);
        QVERIFY(!Control->IsBusy(Handle));

        // A cycle that cannot run says so once and does not count as running.
        Control->StartCycle(Handle);
        QVERIFY(!Control->IsBusy(Handle));
        QTRY_COMPARE_WITH_TIMEOUT(Seen->Events.size(), 2, 5000);
        QCOMPARE(Seen->Events.at(1).Code, Code);
    }

    void CycleRunsThroughFailuresUntilStopped()
    {
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 99, 50));
        Line->Sim.SetFault(SimUnit::Fault::Silence, 2);
        Control->StartCycle(ReadHandle);
        QVERIFY(Control->IsBusy(ReadHandle));
        QTRY_VERIFY_WITH_TIMEOUT(Seen->Events.size() >= 4, 10000);
        QCOMPARE(Seen->Events.at(0).Code, 10);
        QCOMPARE(Seen->Events.at(1).Code, 10);
        QCOMPARE(Seen->Events.at(2).Code, 0);
        QCOMPARE(Seen->Events.at(3).Code, 0);
        for (const Event& E : std::as_const(Seen->Events))
            QVERIFY(E.BusyInHandler);

        Control->StopCycle(ReadHandle);
        QVERIFY(!Control->IsBusy(ReadHandle));
        // At most the run already on the wire still reports.
        const qsizetype AtStop = Seen->Events.size();
        QTest::qWait(300);
        QVERIFY(Seen->Events.size() <= AtStop + 1);
        const int Answered = Line->Sim.Answered();
        QTest::qWait(300);
        QCOMPARE(Line->Sim.Answered(), Answered);
        Control->StopCycle(ReadHandle);   // also for a handle not cycling
        Control->StopCycle(77);
    }

    void CycleRunsAreSpacedByTheInterval()
    {
        constexpr int Interval = 200;
        constexpr int Runs = 6;
        // When each request reached the unit: a busy machine delays the
        // events, not when the runs started.
        QElapsedTimer Clock;
        Clock.start();
        QList<qint64> Arrived;
        QObject Scope;
        connect(&Line->Sim, &SimUnit::FrameHandled, &Scope, [&] { Arrived << Clock.elapsed(); });
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 1, Interval));
        Control->StartCycle(ReadHandle);
        QTRY_VERIFY_WITH_TIMEOUT(Arrived.size() >= Runs, 20000);
        Control->StopCycle(ReadHandle);
        // Each run is due an interval after the one before started, never
        // sooner. The unit sees a request a little after it left, by a delay
        // that load stretches: half an interval of margin, on each gap and on
        // the whole span.
        for (int i = 1; i < Runs; ++i)
            QVERIFY2(Arrived.at(i) - Arrived.at(i - 1) >= Interval / 2, qPrintable(QString::number(Arrived.at(i) - Arrived.at(i - 1))));
        const qint64 Span = Arrived.at(Runs - 1) - Arrived.at(0);
        QVERIFY2(Span >= (Runs - 1) * Interval - Interval / 2, qPrintable(QString::number(Span)));
    }

    void CloseEndsCyclesAndCutsOffRuns()
    {
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 1, 100));
        QVERIFY(Control->DefineRead(3, Unit, 69, 1, 500));
        QVERIFY(Control->DefineWrite(WriteHandle, Unit, 40, 1000));
        Control->StartCycle(ReadHandle);
        QTRY_VERIFY_WITH_TIMEOUT(!Seen->Events.isEmpty(), 5000);
        Line->Sim.SetFault(SimUnit::Fault::Silence);
        Control->StartCycle(3);
        Control->SendOnce(WriteHandle);
        const qsizetype Before = Seen->Events.size();
        Control->CloseConnection();
        QVERIFY(!Control->IsOpen());
        QVERIFY(!Control->IsBusy(ReadHandle));
        QVERIFY(!Control->IsBusy(3));
        // The one-shot still awaits its event, which comes posted.
        QVERIFY(Control->IsBusy(WriteHandle));
        QCOMPARE(Seen->Events.size(), Before);
        QTRY_VERIFY_WITH_TIMEOUT(!Control->IsBusy(WriteHandle), 5000);
        QTest::qWait(300);
        int WriteEvents = 0;
        for (qsizetype i = Before; i < Seen->Events.size(); ++i) {
            QVERIFY(Seen->Events.at(i).Code == 14 || Seen->Events.at(i).Code == 15);
            WriteEvents += Seen->Events.at(i).Handle == WriteHandle;
        }
        QCOMPARE(WriteEvents, 1);
        // The cut-off runs: the write and at most one run on the wire.
        QVERIFY(Seen->Events.size() - Before <= 2);
        Control->CloseConnection();   // also when closed
    }

    void LateReplyIsNeverCredited()
    {
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 40, 1, 1000));
        Line->Sim.Unit().SetValue(40, 111);
        Line->Sim.SetFault(SimUnit::Fault::Delay, 1, Timeout * 2);
        QCOMPARE(RunOnce(ReadHandle).Code, 10);
        // The unit answers the old request after the time-out with 111; the
        // next request must see only its own answer.
        Line->Sim.Unit().SetValue(40, 222);
        QCOMPARE(RunOnce(ReadHandle).Code, 0);
        QCOMPARE(Control->RequestRegister(ReadHandle, 0), 222);
    }

    void LateReplyWaitsForAQuietLine_data()
    {
        QTest::addColumn<ScriptedPeer::Answer>("ReadAnswer");
        QTest::addColumn<bool>("ThenWrite");
        QTest::addColumn<ScriptedPeer::Answer>("NextAnswer");
        QTest::addColumn<int>("NextAsked");
        QTest::addColumn<int>("NextCode");
        // Times in tenths of the time-out, counted from when the request
        // reached the peer: a busy machine delays that, which eats into the
        // last row's margin, so the time-out is long.
        const auto At = [](int Tenths) { return Tenths * LateTimeout / 10; };
        const ScriptedPeer::Answer Never;
        const ScriptedPeer::Answer Ack{At(4), 8};
        QTest::newRow("queued read, the first answered at 1.1 time-outs")
            << ScriptedPeer::Answer{At(11), 7} << false << Never << int(Queued) << 10;
        QTest::newRow("queued read, the first answered at 1.3 time-outs")
            << ScriptedPeer::Answer{At(13), 7} << false << Never << int(Queued) << 10;
        QTest::newRow("queued read, the first answered at 1.8 time-outs")
            << ScriptedPeer::Answer{At(18), 7} << false << Never << int(Queued) << 10;
        QTest::newRow("write after a read answered at 1.1 time-outs")
            << ScriptedPeer::Answer{At(11), 7} << true << Ack << int(AfterReadEvent) << 0;
        QTest::newRow("write asked while a read's reply still arrives")
            << ScriptedPeer::Answer{At(10) + 5, 3, At(12), 5, At(13), 7} << true << Ack << int(DuringReadReply) << 0;
    }
    void LateReplyWaitsForAQuietLine()
    {
        QFETCH(ScriptedPeer::Answer, ReadAnswer);
        QFETCH(bool, ThenWrite);
        QFETCH(ScriptedPeer::Answer, NextAnswer);
        QFETCH(int, NextAsked);
        QFETCH(int, NextCode);
        ScriptedPeer Peer({ReadAnswer, NextAnswer});
        QString Error;
        QVERIFY2(Peer.Open(&Error), qPrintable(Error));
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 4, 0, LateTimeout);
        QVERIFY(Control->OpenConnection());
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 40, 1, 1000));
        QVERIFY(Control->DefineWrite(WriteHandle, Unit, 40, 1000));
        Control->SetRequestRegister(WriteHandle, 0, 7);
        const int NextHandle = ThenWrite ? WriteHandle : ReadHandle;
        if (NextAsked == DuringReadReply)
            Peer.OnFirstReplyBegun = [&] { Control->SendOnce(NextHandle); };
        QObject Scope;
        if (NextAsked == AfterReadEvent)
            connect(Control.get(), &Mbaxp1::RequestError, &Scope, [&](int Handle) {
                if (Handle == ReadHandle)
                    Control->SendOnce(NextHandle);
            });

        Control->SendOnce(ReadHandle);
        if (NextAsked == Queued)
            Control->SendOnce(NextHandle);
        QTRY_VERIFY_WITH_TIMEOUT(!Seen->Events.isEmpty(), 5000);
        QCOMPARE(Seen->Events.at(0).Handle, ReadHandle);
        QCOMPARE(Seen->Events.at(0).Code, 10);
        QTRY_COMPARE_WITH_TIMEOUT(Seen->Events.size(), 2, 5000);
        QCOMPARE(Seen->Events.at(1).Handle, NextHandle);
        QCOMPARE(Seen->Events.at(1).Code, NextCode);
        // The next request reached the line only once it had been quiet for a
        // whole time-out after the late reply's last byte.
        QCOMPARE(Peer.RequestAt.size(), 2);
        const qint64 Quiet = Peer.RequestAt.at(1) - Peer.ReplyEndAt.at(0);
        QVERIFY2(Peer.ReplyEndAt.at(0) >= 0 && Quiet >= LateTimeout - 1, qPrintable(QString::number(Quiet)));
    }

    void LateReplyMeetingTheNextRequestKeepsTheLine()
    {
        // The late reply comes in as a request to another slave starts, so
        // the start flushes bytes the port was about to read.
        constexpr int OtherHandle = 2;
        ScriptedPeer Peer({{110, 7}, {0, 7}, {0, 7}});
        QString Error;
        QVERIFY2(Peer.Open(&Error), qPrintable(Error));
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 4, 0, 100);
        QVERIFY(Control->OpenConnection());
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 40, 1, 1000));
        QVERIFY(Control->DefineRead(OtherHandle, Unit + 1, 40, 1, 1000));
        QObject Scope;
        connect(Control.get(), &Mbaxp1::RequestError, &Scope, [&](int Handle) {
            if (Handle == ReadHandle)
                Control->SendOnce(OtherHandle);
        });
        Control->SendOnce(ReadHandle);
        QTRY_COMPARE_WITH_TIMEOUT(Seen->Events.size(), 2, 5000);
        QCOMPARE(Seen->Events.at(0).Code, 10);
        // Its own answer, or the late one failing the slave check: never a
        // port failure, and the line goes on working.
        const int Code = Seen->Events.at(1).Code;
        QVERIFY2(Code == 0 || Code == ModbusRtuCodec::Error::UnexpectedResponse, qPrintable(QString::number(Code)));
        QCOMPARE(RunOnce(OtherHandle).Code, 0);
    }

    void NoisyLineStillEndsEveryRun()
    {
        // Something on the line that never falls quiet and never answers.
        SimPty Noisy;
        QString Error;
        QVERIFY2(Noisy.Open(&Error), qPrintable(Error));
        MapPort(1, Noisy.SlavePath());
        QTimer Babble;
        connect(&Babble, &QTimer::timeout, &Noisy, [&Noisy] { Noisy.Send(QByteArray(1, '\x7E')); });
        Babble.start(20);
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 1, 1000));
        QVERIFY(RunOnce(ReadHandle).Code > 0);
        QVERIFY(RunOnce(ReadHandle).Code > 0);
        QVERIFY(!Control->IsBusy(ReadHandle));
    }

    void ReplyWaitingAtTheTimeoutIsTaken_data()
    {
        QTest::addColumn<int>("Bytes");  // of the reply, out while the loop is busy
        QTest::addColumn<int>("Code");
        QTest::newRow("whole reply waiting") << 7 << 0;
        QTest::newRow("nothing waiting") << 0 << int(ModbusRtuCodec::Error::Timeout);
        QTest::newRow("half a frame waiting") << 3 << int(ModbusRtuCodec::Error::ShortReply);
    }
    void ReplyWaitingAtTheTimeoutIsTaken()
    {
        // The reply comes in time while this thread is busy for longer than
        // the time-out, as a long repaint would keep it. A timer due beside
        // the busy work has the loop run the reply timer before it looks at
        // the port again.
        QFETCH(int, Bytes);
        QFETCH(int, Code);
        const BarePty Bare;
        QVERIFY(Bare.Far >= 0);
        const int Far = Bare.Far;
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 1, 1000));
        qint64 Heard = -1;
        qint64 Answered = -1;
        QMetaObject::invokeMethod(
            this,
            [&] {
                char Request[16] = {};
                Heard = ::read(Far, Request, sizeof Request);
                const QByteArray Reply = ModbusRtuCodec::WithCrc(QByteArray::fromHex("0103021234"));
                Answered = Bytes > 0 ? ::write(Far, Reply.constData(), Bytes) : 0;
                QThread::msleep(3 * Timeout);
            },
            Qt::QueuedConnection);
        QTimer Due;
        Due.setSingleShot(true);
        Due.start(0);
        QCOMPARE(RunOnce(ReadHandle).Code, Code);
        QCOMPARE(Heard, 8);
        QCOMPARE(Answered, qint64(Bytes));
        if (Code == 0)
            QCOMPARE(Control->RequestRegister(ReadHandle, 0), 0x1234);
        Control->CloseConnection();
    }

    void RequestLeavesBeforeTheEventLoopRuns()
    {
        // A bare pty, read straight from its far end while no event is processed.
        const BarePty Bare;
        QVERIFY(Bare.Far >= 0);
        const int Far = Bare.Far;
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 90, 1000));
        Control->SendOnce(ReadHandle);
        char Frame[16] = {};
        QCOMPARE(::read(Far, Frame, sizeof Frame), 8);
        QCOMPARE(QByteArray(Frame, 6), QByteArray::fromHex("01030000005a"));
        Control->CloseConnection();
    }

    void HandedOverRequestWakesNoLoopPass()
    {
        // Each pass of the event loop costs a wake-up; a request the port took
        // whole at once needs none just to say it was written.
        WakeUps Wakes(QSocketNotifier::Write);
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 90, 1000));
        QCoreApplication::instance()->installEventFilter(&Wakes);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(RunOnce(ReadHandle).Code, 0);
        QCoreApplication::instance()->removeEventFilter(&Wakes);
        QCOMPARE(Wakes.Count, 0);
    }

    void LineGoneAtTheRequestFailsItOnce()
    {
        // The far end closes after the port opened: starting the run fails on the port.
        int Far = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(Far >= 0);
        QVERIFY(::grantpt(Far) == 0 && ::unlockpt(Far) == 0);
        MapPort(1, QString::fromLocal8Bit(::ptsname(Far)));
        OpenAt(4, 0);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 90, 1000));
        ::close(Far);
        QCOMPARE(RunOnce(ReadHandle).Code, ModbusRtuCodec::Error::WriteError);
        QTest::qWait(2 * Timeout);
        QCOMPARE(Seen->Events.size(), 1);
    }

    void LostLineClosesThePortWithoutSpinning_data()
    {
        QTest::addColumn<bool>("RunInFlight");
        QTest::newRow("idle between runs") << false;
        QTest::newRow("awaiting a reply") << true;
    }
    void LostLineClosesThePortWithoutSpinning()
    {
        // The unit's end of the line closes while the port is open. A hung-up
        // line stays readable and reads nothing, over and over, until the
        // port lets go of it.
        QFETCH(bool, RunInFlight);
        int Far = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(Far >= 0);
        const auto CloseFar = qScopeGuard([&Far] {
            if (Far >= 0)
                ::close(Far);
        });
        QVERIFY(::grantpt(Far) == 0 && ::unlockpt(Far) == 0);
        const QString Path = QString::fromLocal8Bit(::ptsname(Far));
        MapPort(1, Path);
        // The slowest line, with its own response time-out.
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 0, 0, 0);
        QVERIFY(Control->OpenConnection());
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 0, 90, 1500));
        if (RunInFlight) {
            Control->SendOnce(ReadHandle);
            char Frame[16] = {};
            QCOMPARE(::read(Far, Frame, sizeof Frame), 8);
        }
        const auto HoldsTheDevice = [&Path] {
            const QDir Fds(QStringLiteral("/proc/self/fd"));
            for (const QString& Fd : Fds.entryList(QDir::Files | QDir::System))
                if (QFile::symLinkTarget(Fds.filePath(Fd)).startsWith(Path))
                    return true;
            return false;
        };
        QVERIFY(HoldsTheDevice());

        WakeUps Wakes(QSocketNotifier::Read);
        QCoreApplication::instance()->installEventFilter(&Wakes);
        ::close(Far);
        Far = -1;
        const qint64 CpuBefore = ProcessCpuNs();
        QTest::qWait(1000);
        const qint64 CpuMs = (ProcessCpuNs() - CpuBefore) / 1000000;
        QCoreApplication::instance()->removeEventFilter(&Wakes);
        QVERIFY2(CpuMs < 300, qPrintable(QStringLiteral("%1 ms of processor time in one second").arg(CpuMs)));
        QVERIFY2(Wakes.Count < 10, qPrintable(QStringLiteral("%1 read wake-ups in one second").arg(Wakes.Count)));
        QVERIFY(!HoldsTheDevice());

        // The run on the wire ends as a read failure; nothing else reports.
        QCOMPARE(Seen->Events.size(), RunInFlight ? 1 : 0);
        if (RunInFlight) {
            QCOMPARE(Seen->Events.at(0).Code, ModbusRtuCodec::Error::ReadError);
            QVERIFY(!Seen->Events.at(0).BusyInHandler);
        }
        // The connection stays open for its owner, and every run fails at its
        // start until it is closed and opened again.
        QVERIFY(Control->IsOpen());
        QCOMPARE(RunOnce(ReadHandle).Code, ModbusRtuCodec::Error::WriteError);
        Control->CloseConnection();
        MapPort(1, Line->Sim.DevicePath());
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 4, 0, Timeout);
        QVERIFY(Control->OpenConnection());
        QCOMPARE(RunOnce(ReadHandle).Code, 0);
    }

    void TimeoutStartsAfterTheRequestLeftTheWire()
    {
        // 2400 baud: a block write of 99 registers is 207 bytes, 862 ms on a
        // wire. A pty passes it at once; the unit answers 400 ms later, well
        // inside the time the last byte would still be travelling plus 50 ms.
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 0, 0, 50);
        QVERIFY(Control->OpenConnection());
        Line->Sim.Unit().SetBaudIndex(0);
        QVERIFY(Control->DefineWriteBlock(BlockHandle, Unit, 1, 99, 4000));
        for (int i = 0; i < 99; ++i)
            Control->SetRequestRegister(BlockHandle, i, static_cast<qint16>(Line->Sim.Unit().Value(i + 1)));
        Line->Sim.SetFault(SimUnit::Fault::Delay, 1, 400);
        QCOMPARE(RunOnce(BlockHandle).Code, 0);
    }

    void LineSettingsReachTheLine()
    {
        // The unit runs 38400 N1; a master at 9600 N2 is not heard.
        OpenAt(2, 1);
        QVERIFY(Control->DefineRead(ReadHandle, Unit, 69, 1, 1000));
        QCOMPARE(RunOnce(ReadHandle).Code, 10);
        QCOMPARE(Line->Sim.LastLine().BaudRate, 9600);
        QVERIFY(Line->Sim.LastLine().TwoStopBits);
        Control->CloseConnection();

        // Odd parity shows on a pty; even parity does not (Linux drops the
        // parity flag there), so E1 cannot be told from N1 in this test.
        Line->Sim.Unit().SetParityStopIndex(3);
        OpenAt(4, 3);
        QCOMPARE(RunOnce(ReadHandle).Code, 0);
        QVERIFY(Line->Sim.LastLine().OddParity);
        QVERIFY(!Line->Sim.LastLine().TwoStopBits);
    }

    void OpenFailures_data()
    {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<int>("Timeout");
        QTest::addColumn<int>("Code");
        QTest::newRow("missing device") << "/nonexistent/ttyVantelo" << 100 << 47;
        QTest::newRow("not a tty") << "/dev/null" << 100 << 47;
        QTest::newRow("no time-out") << QString() << -5 << 40;
    }
    void OpenFailures()
    {
        QFETCH(QString, Path);
        QFETCH(int, Timeout);
        QFETCH(int, Code);
        if (!Path.isEmpty())
            MapPort(1, Path);
        CommSettings::SetMbaxp1CommProperties(*Control, 1, 4, 0, Timeout);
        QVERIFY(!Control->OpenConnection());
        QCOMPARE(Control->LastError(), Code);
        QVERIFY(!Control->IsOpen());
    }

    void SecondOpenIsRefused()
    {
        OpenAt(4, 0);
        QVERIFY(!Control->OpenConnection());
        QCOMPARE(Control->LastError(), 48);
        QVERIFY(Control->IsOpen());
    }

    void DefinitionsAreChecked_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Handle");
        QTest::addColumn<int>("Slave");
        QTest::addColumn<int>("Address");
        QTest::addColumn<int>("Quantity");
        QTest::addColumn<int>("Code");
        QTest::newRow("read ok") << 0 << 1 << 1 << 0 << 125 << 0;
        QTest::newRow("read too many") << 0 << 1 << 1 << 0 << 126 << 22;
        QTest::newRow("read none") << 0 << 1 << 1 << 0 << 0 << 22;
        QTest::newRow("past the last register") << 0 << 1 << 1 << 65535 << 2 << 22;
        QTest::newRow("negative address") << 0 << 1 << 1 << -1 << 1 << 22;
        QTest::newRow("slave 0") << 0 << 1 << 0 << 0 << 1 << 22;
        QTest::newRow("slave 248") << 0 << 1 << 248 << 0 << 1 << 22;
        QTest::newRow("bad handle") << 0 << -1 << 1 << 0 << 1 << 20;
        QTest::newRow("block ok") << 1 << 4 << 247 << 0 << 123 << 0;
        QTest::newRow("block too many") << 1 << 4 << 1 << 0 << 124 << 22;
    }
    void DefinitionsAreChecked()
    {
        QFETCH(int, Kind);
        QFETCH(int, Handle);
        QFETCH(int, Slave);
        QFETCH(int, Address);
        QFETCH(int, Quantity);
        QFETCH(int, Code);
        const bool Defined = Kind == 0 ? Control->DefineRead(Handle, Slave, Address, Quantity, 100)
                                       : Control->DefineWriteBlock(Handle, Slave, Address, Quantity, 100);
        QCOMPARE(Defined, Code == 0);
        QCOMPARE(Control->LastError(), Code);
        // Registers outside the buffer read as 0 and are never written.
        Control->SetRequestRegister(Handle, Quantity, 5);
        QCOMPARE(Control->RequestRegister(Handle, Quantity), 0);
    }

    void RefusedDefineLeavesTheHandleUndefined_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Slave");
        QTest::addColumn<int>("Address");
        QTest::addColumn<int>("Quantity");
        QTest::newRow("write to register -1") << 1 << Unit << -1 << 1;
        QTest::newRow("write to slave 0") << 1 << 0 << 39 << 1;
        QTest::newRow("read of no register") << 0 << Unit << 39 << 0;
        QTest::newRow("block past the last register") << 2 << Unit << 65535 << 2;
    }
    void RefusedDefineLeavesTheHandleUndefined()
    {
        QFETCH(int, Kind);
        QFETCH(int, Slave);
        QFETCH(int, Address);
        QFETCH(int, Quantity);
        const auto Define = [&](int S, int A, int Q) {
            return Kind == 0 ? Control->DefineRead(WriteHandle, S, A, Q, 50)
                 : Kind == 1 ? Control->DefineWrite(WriteHandle, S, A, 50)
                             : Control->DefineWriteBlock(WriteHandle, S, A, Q, 50);
        };
        const auto Frames = [&] { return Line->Sim.Answered() + Line->Sim.Refused(); };
        OpenAt(4, 0);
        Line->Sim.Unit().SetValue(39, 5);
        QVERIFY(Define(Unit, 39, 1));
        QVERIFY(!Define(Slave, Address, Quantity));
        QCOMPARE(Control->LastError(), 22);

        // Nothing goes to the register of the definition that was replaced.
        Control->SetRequestRegister(WriteHandle, 0, 77);
        const int Before = Frames();
        QCOMPARE(RunOnce(WriteHandle).Code, 23);
        QTest::qWait(50);
        QCOMPARE(Frames(), Before);
        QCOMPARE(Line->Sim.Unit().Value(39), 5);

        // A good definition makes the handle usable again.
        QVERIFY(Define(Unit, 39, 1));
        QCOMPARE(RunOnce(WriteHandle).Code, 0);

        // A cycle whose definition is refused while it runs sends no more.
        Control->StartCycle(WriteHandle);
        QTRY_VERIFY_WITH_TIMEOUT(Seen->Events.size() >= 3, 5000);
        QVERIFY(!Define(Slave, Address, Quantity));
        const int Sent = Frames();
        const qsizetype AtRefusal = Seen->Events.size();
        QTRY_VERIFY_WITH_TIMEOUT(Seen->Events.size() >= AtRefusal + 3, 5000);
        Control->StopCycle(WriteHandle);
        QCOMPARE(Seen->Events.last().Code, 23);
        QVERIFY(Control->IsOpen());
        // At most the run already on the wire reached the unit.
        QVERIFY(Frames() <= Sent + 1);
    }

    void TagHoldsItsText()
    {
        Control->SetTag(QStringLiteral("40"));
        QCOMPARE(Control->Tag(), QStringLiteral("40"));
    }
};

QTEST_GUILESS_MAIN(TestMbaxp1)
#include "tst_Mbaxp1.moc"
