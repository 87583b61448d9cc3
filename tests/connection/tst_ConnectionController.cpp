/*
 * Tests the controller that takes the whole connection online, keeps it reading, and takes it
 * offline. Each test builds an OnlineRig around a RecordingWindow and a simulated unit. The window
 * logs every controller callback in order and counts refreshes and first reads. WaitForPolls and
 * GoOnlineAndPoll wait on those counts by pumping the event loop. Results are checked in four
 * places: the window log and status, the fake message boxes, the simulated unit's registers, and
 * the shared ConnectionState counters. Some tests call the controller's Mbaxp1_RequestDone and
 * Mbaxp1_RequestError slots directly with a request handle, to produce an outcome without any
 * traffic on the line.
 */
#include "ConnectionController.h"
#include "ConnectionWindow.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "MessageBoxService.h"
#include "OnlineRig.h"
#include "RequestHandles.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Every wait and QTRY timeout in this file uses this limit, in milliseconds.
constexpr int Wait = 10000;  // generous: sanitizer builds and busy machines
// The status strings are compared character for character, so they must match the controller's
// exact text: the Online text has two spaces after the colon and the Offline text has one.
const QString StatusOnline = QStringLiteral("Communication Status:  Online");
const QString StatusOffline = QStringLiteral("Communication Status: Offline");
const QString Error47 = QStringLiteral(
    "Error 47. The com port could not be opened.  The port does not exist or is in use by another application.");

// Going online logs only the change to Identifying at once; Polling comes later, after the probe
// is answered.
const QStringList OnlineRows = {"Phase=Identifying"};
const QStringList OfflineRows = {"Phase=Offline"};

// Records every call of the controller in order; answers the prompt with Choice.
class RecordingWindow : public ConnectionWindow
{
public:
    // AskReadWrite returns this value, so a test sets it before GoOnline asks.
    int Choice = ChoiceRead;
    // Entries appear in call order; tests compare whole logs or the slice that starts at a given
    // entry.
    QStringList Log;
    QString Status;
    int Refreshes = 0;
    int FirstReads = 0;

    void ShowConnectionPhase(Phase Now) override
    {
        // Indexed by int(Now), so this relies on Phase's values running 0 to 3 in exactly this
        // order.
        static const char* const Names[] = {"Offline", "Identifying", "WritingAll", "Polling"};
        Log << QStringLiteral("Phase=") + QLatin1String(Names[int(Now)]);
    }
    void SetStatusText(const QString& Text) override
    {
        Status = Text;
        Log << QStringLiteral("Status=") + Text;
    }
    void UpdateStatusDisplay() override
    {
        ++Refreshes;
        Log << QStringLiteral("Refresh");
    }
    void FirstReadDone() override
    {
        ++FirstReads;
        Log << QStringLiteral("FirstRead");
    }
    int AskReadWrite() override
    {
        Log << QStringLiteral("Ask");
        return Choice;
    }
    // To the fake message boxes, which record them.
    void ShowMessage(const RuleMessage& Message) override { Global::ShowMessageBox(Message); }
};

// The whole connection without the window, recording every call of the controller.
struct Rig : OnlineRig<RecordingWindow>
{
    // Layout is the simulated unit's register layout, 0 or 1 in these tests.
    explicit Rig(int Layout) : OnlineRig(Layout) {}

    // Pumps the event loop until Done holds or the limit passes.
    static bool WaitUntil(const std::function<bool()>& Done)
    {
        // Polls every 10 ms. Done is checked once more after the loop, so a condition that comes
        // true right at the deadline still counts, and false means the limit passed.
        QElapsedTimer clock;
        clock.start();
        while (!Done() && clock.elapsed() < Wait)
            QTest::qWait(10);
        return Done();
    }

    bool WaitForPolls(int Count)
    {
        // Counted from the current refresh count, so earlier polls do not count: with 5 refreshes
        // and Count 2, this waits until Refreshes reaches 7.
        const int target = Window.Refreshes + Count;
        return WaitUntil([&] { return Window.Refreshes >= target; });
    }

    bool GoOnlineAndPoll(int Choice = ConnectionWindow::ChoiceRead)
    {
        // Set before GoOnline, because the question is asked during that call.
        Window.Choice = Choice;
        Controller.GoOnline();
        // Reaching Polling is not enough on its own; the extra refresh shows that the first read
        // has reached the window.
        return WaitUntil([&] { return Controller.ConnectionPhase() == ConnectionController::Phase::Polling; })
            && WaitForPolls(1);
    }

    bool WaitWriteDone(int Param)
    {
        // The model clears the pending flag after both an acknowledged and a failed write, so this
        // only waits for the write to end, not for it to succeed.
        return WaitUntil([&] { return !Halvo.ParamWritePending(Param); });
    }
};

void AddLayoutRows()
{
    // Makes a data-driven test run once for each register layout.
    QTest::addColumn<int>("Layout");
    QTest::newRow("layout 0") << 0;
    QTest::newRow("layout 1") << 1;
}

} // namespace

class tst_ConnectionController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ProbeSetsAddressingModeAndWritesReachTheirRegister_data() { AddLayoutRows(); }
    void ProbeSetsAddressingModeAndWritesReachTheirRegister()
    {
        QFETCH(int, Layout);
        Rig rig(Layout);
        rig.Controller.GoOnline();
        // Online at once, before any answer; the status bar waits for the probe.
        QCOMPARE(rig.Window.Log, QStringList{"Ask"} + OnlineRows);
        // The port is already open after GoOnline returns, while the probe is still out.
        QVERIFY(rig.Control.IsOpen());

        QTRY_COMPARE_WITH_TIMEOUT(rig.Controller.ConnectionPhase(), ConnectionController::Phase::Polling, Wait);
        // The probe alone decides the addressing mode, and here it must match the layout the unit
        // was built with.
        QCOMPARE(rig.State.AddressingMode, Layout);
        QVERIFY(rig.WaitForPolls(1));
        QCOMPARE(rig.Window.Status, StatusOnline);

        rig.Halvo.SetParamValue(40, 1234);
        // SetParamValue marks the parameter pending at once; the write itself happens later, on
        // the event loop.
        QVERIFY(rig.Halvo.ParamWritePending(40));
        QVERIFY(rig.WaitWriteDone(40));
        QCOMPARE(rig.Sim.Unit().Value(40), quint16(1234));
        // The registers on either side keep the simulator's preset values, so the write reached
        // only register 40.
        QCOMPARE(rig.Sim.Unit().Value(39), quint16(1));
        QCOMPARE(rig.Sim.Unit().Value(41), quint16(0));
        // An acknowledged write of an ordinary parameter opens no message box.
        QVERIFY(rig.Boxes->Boxes.isEmpty());
    }

    void ProbeAnswerDecidesTheLayout_data()
    {
        // Only the exact value 0x5555 gives mode 0; a value one bit away, and zero, both give mode
        // 1.
        QTest::addColumn<int>("Register69");
        QTest::addColumn<int>("Mode");
        QTest::newRow("0x5555") << 0x5555 << 0;
        QTest::newRow("0x5554") << 0x5554 << 1;
        QTest::newRow("0") << 0 << 1;
    }

    void ProbeAnswerDecidesTheLayout()
    {
        QFETCH(int, Register69);
        QFETCH(int, Mode);
        // In layout 1 register 69 holds parameter 70, which the test can set.
        Rig rig(1);
        rig.Sim.Unit().SetValue(70, quint16(Register69));
        // Starting from the other mode shows that the probe set the mode, rather than leaving it
        // as it was.
        rig.State.AddressingMode = 1 - Mode;
        QVERIFY(rig.GoOnlineAndPoll());
        QCOMPARE(rig.State.AddressingMode, Mode);
    }

    void FirstGoodReadFillsTheModelAndIsNoticedOnce_data() { AddLayoutRows(); }
    void FirstGoodReadFillsTheModelAndIsNoticedOnce()
    {
        QFETCH(int, Layout);
        Rig rig(Layout);
        SimModbusUnit& unit = rig.Sim.Unit();
        unit.SetValue(45, 0xFFFF);  // signed Output Trim
        unit.SetValue(21, 0xFFFF);  // unsigned Transmit Delay Low
        unit.SetValue(44, 777);
        unit.SetValue(90, 4000);    // the last parameter
        QVERIFY(rig.GoOnlineAndPoll());
        QCOMPARE(rig.Window.FirstReads, 1);
        // The same register value 0xFFFF reads as -1 for the signed parameter and as 65535 for the
        // unsigned one.
        QCOMPARE(rig.Halvo.ParamValue(45), -1);
        QCOMPARE(rig.Halvo.ParamValue(21), 65535);
        QCOMPARE(rig.Halvo.ParamValue(44), 777);
        // Values taken from the unit do not count as edits to the parameter file.
        QVERIFY(!rig.Halvo.FileChangesNeedSaving());
        // In layout 0 the last parameter lies one past the read and is left alone.
        QCOMPARE(rig.Halvo.ParamValue(90), Layout == 0 ? 4095 : 4000);

        // Three more polls still give only one first-read notice.
        QVERIFY(rig.WaitForPolls(3));
        QCOMPARE(rig.Window.FirstReads, 1);
        // None of these reads timed out or failed its CRC.
        QCOMPARE(rig.State.TimeoutCount + rig.State.CrcErrorCount, 0);

        // Once more for every going online.
        rig.Controller.GoOffline();
        QVERIFY(rig.GoOnlineAndPoll());
        QVERIFY(rig.WaitForPolls(2));
        QCOMPARE(rig.Window.FirstReads, 2);
    }

    void WritePendingParameterKeepsItsValueThroughARead()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        // While 44 is pending, reads must not overwrite it; 43 is not pending, so it picks up the
        // unit's value.
        rig.Halvo.SetParamWritePending(44, true);
        const qint32 before = rig.Halvo.ParamValue(44);
        rig.Sim.Unit().SetValue(44, 555);
        rig.Sim.Unit().SetValue(43, 111);
        QVERIFY(rig.WaitForPolls(2));
        QCOMPARE(rig.Halvo.ParamValue(44), before);
        QCOMPARE(rig.Halvo.ParamValue(43), 111);

        // Once the flag is cleared, the next reads bring in the unit's value.
        rig.Halvo.SetParamWritePending(44, false);
        QVERIFY(rig.WaitForPolls(2));
        QCOMPARE(rig.Halvo.ParamValue(44), 555);
    }

    void ReadDuringAWholeSetWriteChangesNothingButIsNoticed()
    {
        Rig rig(1);
        // As while a parameter file's block write is in flight.
        rig.Halvo.SetWriteAllPending(true);
        rig.Sim.Unit().SetValue(44, 555);
        QVERIFY(rig.GoOnlineAndPoll());
        QVERIFY(rig.WaitForPolls(2));
        // The model keeps its preset 1000 although the unit holds 555, yet FirstReadDone still
        // fires.
        QCOMPARE(rig.Halvo.ParamValue(44), 1000);
        QCOMPARE(rig.Window.FirstReads, 1);
    }

    void WholeSetWriteOnConnectThenReconnects_data() { AddLayoutRows(); }
    void WholeSetWriteOnConnectThenReconnects()
    {
        QFETCH(int, Layout);
        Rig rig(Layout);
        // Offline edits: a new slave address and a value to download. Parameter
        // 68 of the presets is 1, so the unit ends in layout 1 either way.
        rig.Halvo.SetParamValue(40, 2000);
        rig.Halvo.SetParamValue(65, 7);
        // Starts true, so the check below cannot pass unless the hook ran and saw the flag already
        // cleared.
        bool pendingDuringMessage = true;
        // Runs when the box is shown, which records whether the whole-set flag was cleared before
        // the user sees the message.
        rig.Boxes->OnShow = [&](const FakeMessageBoxService::Shown&) {
            pendingDuringMessage = rig.Halvo.WriteAllPending();
        };

        QVERIFY(rig.GoOnlineAndPoll(ConnectionWindow::ChoiceWrite));
        QCOMPARE(rig.Boxes->Prompts(), QStringList{"Parameters downloaded successfully!"});
        QCOMPARE(rig.Boxes->Boxes.first().Style, MsgBox::OkOnly | MsgBox::Exclamation);
        QCOMPARE(rig.Boxes->Boxes.first().Title, QStringLiteral("Vantelo"));
        QVERIFY(!pendingDuringMessage);
        // The write choice is used once and then cleared.
        QVERIFY(!rig.State.WriteOnConnect);
        QCOMPARE(rig.Sim.Unit().Value(40), quint16(2000));
        // The download changed the unit's slave address, and the state follows it, so later reads
        // go to address 7.
        QCOMPARE(rig.Sim.Unit().Address(), 7);
        QCOMPARE(rig.Sim.Unit().Layout(), 1);
        QCOMPARE(rig.State.ModbusAddress, 7);
        QCOMPARE(rig.State.AddressingMode, 1);

        // The reconnected read reaches the unit at its new address.
        rig.Sim.Unit().SetValue(44, 321);
        QVERIFY(rig.WaitForPolls(2));
        QCOMPARE(rig.Halvo.ParamValue(44), 321);
        QCOMPARE(rig.Window.Status, StatusOnline);
        // The download and the reconnect together give only one first-read notice.
        QCOMPARE(rig.Window.FirstReads, 1);
    }

    void FailedWholeSetWriteStillStartsTheRead()
    {
        Rig rig(1);
        // The unit refuses the whole block because of this value, which leads to the error box
        // below.
        rig.Halvo.SetParamValue(68, 3);  // the unit refuses the block
        QVERIFY(rig.GoOnlineAndPoll(ConnectionWindow::ChoiceWrite));
        QCOMPARE(rig.Boxes->Prompts(), QStringList{"Error downloading Parameters"});
        QVERIFY(!rig.Halvo.WriteAllPending());
        QVERIFY(!rig.State.WriteOnConnect);
        QCOMPARE(rig.State.AddressingMode, 1);
        // The read that starts after the failure replaces the refused 3 with the value the unit
        // actually holds.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Halvo.ParamValue(68), 1, Wait);
    }

    void GoOnlineWithoutAskingNeverReusesAStaleWrite()
    {
        Rig rig(1);
        rig.State.WriteOnConnect = true;  // a Write connection whose probe never got an answer
        // With true, the question is skipped; a WriteOnConnect flag left over from earlier must be
        // cleared, not acted on.
        rig.Controller.GoOnline(true);
        QVERIFY(!rig.Window.Log.contains("Ask"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.Controller.ConnectionPhase(), ConnectionController::Phase::Polling, Wait);
        QVERIFY(rig.WaitForPolls(1));
        QVERIFY(rig.Boxes->Boxes.isEmpty());
        QVERIFY(!rig.State.WriteOnConnect);
    }

    void AcknowledgedBaudIndexReconnectsAtTheNewSpeed()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        // The initial speed of the connection; the change below must replace this code.
        QCOMPARE(rig.Control.BaudCode(), 8);

        rig.Halvo.SetParamValue(66, 2);  // 9600
        QVERIFY(rig.WaitWriteDone(66));
        // Once the write of 66 is acknowledged, the state, the control's speed code and its
        // response timeout all change, and the port is reopened without going offline.
        QCOMPARE(rig.State.BaudRate, 2);
        QCOMPARE(rig.Control.BaudCode(), 5);
        QCOMPARE(rig.Control.ResponseTimeout(), 350);
        QVERIFY(rig.Control.IsOpen());
        QVERIFY(rig.Controller.IsOnline());

        // The read repeats at the 500 ms cycle of 9600 baud, not the 200 ms of
        // 38400: timed by when the reads reached the unit, with a wide margin.
        QVERIFY(rig.WaitForPolls(1));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> reads;
        // The connection is tied to scope, so the lambda, which captures locals, is disconnected
        // when the test returns.
        QObject scope;
        QObject::connect(&rig.Sim, &SimUnit::FrameHandled, &scope, [&](int, int FunctionCode, bool) {
            // Function code 3 is the Modbus holding-register read, so only poll frames are timed.
            if (FunctionCode == 3)
                reads << clock.elapsed();
        });
        QVERIFY(rig.WaitUntil([&] { return reads.size() >= 4; }));
        // Four reads give three intervals. At 500 ms each they take about 1500 ms, and at 200 ms
        // about 600 ms, so a floor of 1200 ms tells the two speeds apart with margin.
        QVERIFY2(reads.at(3) - reads.at(0) >= 3 * 400, qPrintable(QString::number(reads.at(3) - reads.at(0))));
        QCOMPARE(rig.Window.Status, StatusOnline);
        QCOMPARE(rig.State.TimeoutCount, 0);
    }

    void FailedReopenGoesOfflineWithAMessage()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        // The next reopen now resolves port 1 to a path that cannot open. Acknowledging 67 below
        // triggers that reopen.
        MapPort(1, QStringLiteral("/nonexistent/vantelo-tty"));
        rig.Halvo.SetParamValue(67, 0);
        QVERIFY(rig.WaitWriteDone(67));
        QCOMPARE(rig.Boxes->Prompts(), QStringList{Error47});
        QVERIFY(!rig.Controller.IsOnline());
        QVERIFY(!rig.Control.IsOpen());
        QCOMPARE(rig.Window.Status, StatusOffline);
        // The last Offline row is followed directly by the Offline status text.
        QCOMPARE(rig.Window.Log.mid(rig.Window.Log.lastIndexOf("Phase=Offline"), 2),
                 OfflineRows + QStringList{"Status=" + StatusOffline});
    }

    void AcknowledgedBootloaderCommandGoesOffline()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        rig.Halvo.SetParamValue(3, 1);
        QVERIFY(rig.WaitWriteDone(3));
        // Only the value 99, below, sends the unit into its boot loader.
        QVERIFY(rig.Controller.IsOnline());  // 1 is nothing special here
        // Cleared so that the slice below holds only what going offline produced.
        rig.Window.Log.clear();

        rig.Halvo.SetParamValue(3, 99);
        QVERIFY(rig.WaitWriteDone(3));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Controller.IsOnline(), Wait);
        QVERIFY(rig.Sim.InBootLoader());
        QVERIFY(!rig.Control.IsOpen());
        // Offline rows, the status bar last, then the refresh of the visible tab.
        const qsizetype first = rig.Window.Log.indexOf("Phase=Offline");
        QVERIFY(first >= 0);
        // A refresh follows the status text here, unlike an ordinary GoOffline.
        QCOMPARE(rig.Window.Log.mid(first), (OfflineRows + QStringList{"Status=" + StatusOffline, "Refresh"}));
    }

    void SilentUnitShowsOnlineAndOnlyTheStatusChanges()
    {
        Rig rig(1);
        // With no answers, the probe never completes, so the connection stays in Identifying.
        rig.Sim.SetFault(SimUnit::Fault::Silence);
        rig.Sim.Unit().SetValue(44, 999);
        rig.Controller.GoOnline();
        QCOMPARE(rig.Window.Log, QStringList{"Ask"} + OnlineRows);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Window.Status, QStringLiteral("Communication Status: Timeout"), Wait);
        // At least two Timeout entries show that the probe is retried, and each retry updates the
        // status.
        QTRY_VERIFY_WITH_TIMEOUT(rig.Window.Log.count("Status=Communication Status: Timeout") >= 2, Wait);
        QCOMPARE(rig.Controller.ConnectionPhase(), ConnectionController::Phase::Identifying);
        QCOMPARE(rig.Window.Refreshes, 0);
        QCOMPARE(rig.Halvo.ParamValue(44), 1000);
        QCOMPARE(rig.State.TimeoutCount, 0);  // probe time-outs are not counted

        rig.Window.Log.clear();
        rig.Controller.GoOffline();
        QCOMPARE(rig.Window.Log, OfflineRows + QStringList{"Status=" + StatusOffline});
        QVERIFY(!rig.Control.IsOpen());
        // Runs cut off by the close report afterwards: the status bar keeps
        // "Offline", nothing is counted or refreshed.
        rig.Controller.Mbaxp1_RequestError(RequestHandles::ConnectProbeHandle, 15);
        rig.Controller.Mbaxp1_RequestError(RequestHandles::PollHandle, 10);
        rig.Controller.Mbaxp1_RequestDone(RequestHandles::PollHandle);
        QCOMPARE(rig.Window.Status, StatusOffline);
        QCOMPARE(rig.State.TimeoutCount, 0);
        QCOMPARE(rig.Window.Refreshes, 0);
    }

    void LostLineIsToldAndRecovers()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        const int polls = rig.Window.Refreshes;
        // Static, because only a lambda with no captures converts to the QtMessageHandler function
        // pointer.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) { warnings << Text; });

        // The adapter is pulled while the continuous read runs.
        rig.Sim.Disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(rig.Window.Status != StatusOnline, Wait);
        // Several cycles on the lost line: each says so, none is counted as a
        // time-out, and the line is not flooded with warnings.
        QTest::qWait(1000);
        // The previous handler is restored before the checks, so later messages go to it again.
        qInstallMessageHandler(previous);
        // The lost line shows as a write error, while the controller stays online.
        QCOMPARE(rig.Window.Status, QStringLiteral("Communication Status: Write error"));
        QVERIFY(rig.Controller.IsOnline());
        // No refresh happens while the line is lost, so the window keeps the last good values.
        QCOMPARE(rig.Window.Refreshes, polls);
        QCOMPARE(rig.State.TimeoutCount, 0);
        QCOMPARE(rig.State.CrcErrorCount, 0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

        // A write on the lost line fails and says so.
        rig.Halvo.SetParamValue(44, 990);
        QVERIFY(rig.WaitWriteDone(44));
        QCOMPARE(rig.Boxes->Prompts(), QStringList{QStringLiteral("Error writing parameter")});

        // The unit is back: Offline and Online read again.
        QString error;
        // Restarting gives the simulator a new device path, so port 1 must be mapped again. Going
        // offline and back online is what reopens the port on that path.
        QVERIFY2(rig.Sim.Start(QString(), &error), qPrintable(error));
        MapPort(1, rig.Sim.DevicePath());
        rig.Sim.Unit().SetValue(44, 1010);
        rig.Controller.GoOffline();
        QCOMPARE(rig.Window.Status, StatusOffline);
        QVERIFY(rig.GoOnlineAndPoll());
        QCOMPARE(rig.Window.Status, StatusOnline);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Halvo.ParamValue(44), 1010, Wait);
        rig.Controller.GoOffline();
    }

    void GoingOnlineThatOpensNothing_data()
    {
        QTest::addColumn<bool>("ReadFlag");
        QTest::addColumn<int>("Choice");
        QTest::addColumn<bool>("BadPort");
        QTest::addColumn<QStringList>("Log");
        QTest::addColumn<QStringList>("Messages");
        // Cancel opens nothing and shows no box. A port that cannot open gives Error 47 after the
        // question, whichever way it is answered. With ReadFlag true the question is skipped, and
        // only the error shows.
        QTest::newRow("Cancel") << false << int(ConnectionWindow::ChoiceCancel) << false << QStringList{"Ask"}
                                << QStringList{};
        QTest::newRow("Read, port cannot open") << false << int(ConnectionWindow::ChoiceRead) << true
                                                << QStringList{"Ask"} << QStringList{Error47};
        QTest::newRow("Write, port cannot open") << false << int(ConnectionWindow::ChoiceWrite) << true
                                                 << QStringList{"Ask"} << QStringList{Error47};
        QTest::newRow("no question, port cannot open")
            << true << int(ConnectionWindow::ChoiceCancel) << true << QStringList{} << QStringList{Error47};
    }

    void GoingOnlineThatOpensNothing()
    {
        QFETCH(bool, ReadFlag);
        QFETCH(int, Choice);
        QFETCH(bool, BadPort);
        QFETCH(QStringList, Log);
        QFETCH(QStringList, Messages);
        Rig rig(1);
        if (BadPort) {
            MapPort(1, QStringLiteral("/nonexistent/vantelo-tty"));
            // Makes the session take the remapped port before going online.
            rig.Session.ApplyStateCommProperties();
        }
        rig.Window.Choice = Choice;
        rig.Controller.GoOnline(ReadFlag);
        QCOMPARE(rig.Window.Log, Log);
        QCOMPARE(rig.Boxes->Prompts(), Messages);
        for (const auto& box : rig.Boxes->Boxes)
            QCOMPARE(box.Style, MsgBox::OkOnly | MsgBox::Exclamation);
        QVERIFY(!rig.Control.IsOpen());
        QVERIFY(!rig.Controller.IsOnline());
        // A short wait lets any queued request reach the simulator, which must have seen none.
        QTest::qWait(100);
        QCOMPARE(rig.Sim.Answered() + rig.Sim.Refused(), 0);
    }

    void OnlyContinuousReadTimeoutsAndCrcErrorsAreCounted()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        // Two bad CRCs are counted, and the status returns to Online once the next read succeeds.
        rig.Sim.SetFault(SimUnit::Fault::WrongCrc, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.State.CrcErrorCount, 2, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Window.Status, StatusOnline, Wait);
        rig.Sim.SetFault(SimUnit::Fault::Silence, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.State.TimeoutCount, 1, Wait);
        QCOMPARE(rig.State.CrcErrorCount, 2);

        // Time-outs of every other request leave the counters alone.
        for (int handle : {RequestHandles::SingleWriteHandle, RequestHandles::SearchHandle,
                           RequestHandles::ConnectProbeHandle, RequestHandles::WriteAllHandle})
            rig.Controller.Mbaxp1_RequestError(handle, 10);
        rig.Controller.Mbaxp1_RequestError(RequestHandles::PollHandle, 13);
        QCOMPARE(rig.State.TimeoutCount, 1);
        QCOMPARE(rig.State.CrcErrorCount, 2);
    }

    void CountersStopAtTheirMaximum()
    {
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        // Three rounds, each reporting codes 10 and 11 on the poll handle, would carry either
        // counter past 32767 if it did not stop there: 32766 reaches the maximum and then stays.
        rig.State.TimeoutCount = 32766;
        rig.State.CrcErrorCount = 32767;
        for (int i = 0; i < 3; ++i) {
            rig.Controller.Mbaxp1_RequestError(RequestHandles::PollHandle, 10);
            rig.Controller.Mbaxp1_RequestError(RequestHandles::PollHandle, 11);
        }
        QCOMPARE(rig.State.TimeoutCount, 32767);
        QCOMPARE(rig.State.CrcErrorCount, 32767);
    }

    void SingleWriteOutcomes_data()
    {
        QTest::addColumn<int>("Param");
        QTest::addColumn<bool>("Done");
        QTest::addColumn<QStringList>("Messages");
        // Only a successful write of parameter 1 brings a success box; any failed single write
        // brings the same error text.
        QTest::newRow("1 saved") << 1 << true << QStringList{"Parameters saved successfully!"};
        QTest::newRow("40 done") << 40 << true << QStringList{};
        QTest::newRow("40 failed") << 40 << false << QStringList{"Error writing parameter"};
        QTest::newRow("1 failed") << 1 << false << QStringList{"Error writing parameter"};
    }

    void SingleWriteOutcomes()
    {
        QFETCH(int, Param);
        QFETCH(bool, Done);
        QFETCH(QStringList, Messages);
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        rig.Window.Log.clear();
        rig.Halvo.SetParamWritePending(Param, true);
        // The controller reads which parameter was written from the control's tag, as a real write
        // would leave it.
        rig.Control.SetTag(QString::number(Param));
        if (Done)
            rig.Controller.Mbaxp1_RequestDone(RequestHandles::SingleWriteHandle);
        else
            rig.Controller.Mbaxp1_RequestError(RequestHandles::SingleWriteHandle, 10);
        QVERIFY(!rig.Halvo.ParamWritePending(Param));
        QCOMPARE(rig.Boxes->Prompts(), Messages);
        // Only a success refreshes the window, and a failure shows Timeout.
        QCOMPARE(rig.Window.Log.contains("Refresh"), Done);  // never after a failure
        QCOMPARE(rig.Window.Status, Done ? StatusOnline : QStringLiteral("Communication Status: Timeout"));
        QVERIFY(rig.Controller.IsOnline());
    }

    void UnitSettingsOutOfRangeAreNotAdopted_data()
    {
        QTest::addColumn<int>("Param");
        QTest::addColumn<int>("Value");
        // Each row sets one setting to a value the controller must not adopt. All four fields of
        // the state must stay as they were.
        QTest::newRow("68 = 2") << 68 << 2;
        QTest::newRow("68 = -1") << 68 << -1;
        QTest::newRow("65 = 0") << 65 << 0;
        QTest::newRow("65 = 248") << 65 << 248;
        QTest::newRow("66 = 5") << 66 << 5;
        QTest::newRow("66 = -1") << 66 << -1;
        QTest::newRow("67 = 4") << 67 << 4;
    }

    void UnitSettingsOutOfRangeAreNotAdopted()
    {
        QFETCH(int, Param);
        QFETCH(int, Value);
        Rig rig(1);
        QVERIFY(rig.GoOnlineAndPoll());
        const ConnectionState before = rig.State;
        // As if the unit had reported the value and acknowledged its write.
        rig.Halvo.ParamUpdate(Param, Value);
        rig.Control.SetTag(QString::number(Param));
        rig.Controller.Mbaxp1_RequestDone(RequestHandles::SingleWriteHandle);
        QCOMPARE(rig.State.AddressingMode, before.AddressingMode);
        QCOMPARE(rig.State.ModbusAddress, before.ModbusAddress);
        QCOMPARE(rig.State.BaudRate, before.BaudRate);
        QCOMPARE(rig.State.ParityStop, before.ParityStop);
        QVERIFY(rig.Controller.IsOnline());
        // The connection still reaches the unit.
        QVERIFY(rig.WaitForPolls(2));
        QCOMPARE(rig.Window.Status, StatusOnline);
    }

    void SearchProbeIsHandedOn()
    {
        Rig rig(1);
        QSignalSpy found(&rig.Controller, &ConnectionController::FoundDevice);
        // Both outcomes are passed on as FoundDevice, with 0 for success and the error code
        // otherwise, and the failure still sets the Timeout status.
        rig.Controller.Mbaxp1_RequestDone(RequestHandles::SearchHandle);
        rig.Controller.Mbaxp1_RequestError(RequestHandles::SearchHandle, 10);
        QCOMPARE(found.count(), 2);
        QCOMPARE(found.at(0).at(0).toInt(), 0);
        QCOMPARE(found.at(1).at(0).toInt(), 10);
        QCOMPARE(rig.Window.Status, QStringLiteral("Communication Status: Timeout"));
    }
};

QTEST_MAIN(tst_ConnectionController)
#include "tst_ConnectionController.moc"
