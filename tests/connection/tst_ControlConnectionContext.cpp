/*
 * Tests the ConnectionContext that the session provides: the model's writes go through the real
 * Mbaxp1 control to a simulated unit. Each Rig opens the port itself and runs no read, so the
 * writes are the only traffic. WaitForOutcome watches the control's done and error signals for one
 * request handle. The tests check four things: a single write changes only its own register, a
 * whole-set write puts every parameter at its register, a closed connection sends nothing, and
 * WaitForWriteSlot runs events until the write in flight ends or the port closes.
 */
#include "ControlConnectionContext.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "RequestHandles.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

constexpr int Wait = 10000;  // generous: sanitizer builds and busy machines

// The model's writes on the real control, with the port open and no read
// running; the unit's register layout is the state's.
struct Rig : OnlineRig<>
{
    explicit Rig(int Layout) : OnlineRig(Layout)
    {
        // Makes the model address registers the way the simulated unit lays them out.
        State.AddressingMode = Layout;
        QVERIFY(Control.OpenConnection());
    }

    ConnectionContext& Writes() { return Session.Context(); }

    bool WaitForOutcome(int Handle)
    {
        // The spies start recording here, so this must be called before the outcome arrives.
        // Writes report back through the event loop, so calling it right after the write is in
        // time.
        QSignalSpy done(&Control, &Mbaxp1::RequestDone);
        QSignalSpy failed(&Control, &Mbaxp1::RequestError);
        const auto seen = [&] {
            for (const QSignalSpy* spy : {&done, &failed})
                for (const QList<QVariant>& signal : *spy)
                    if (signal.at(0).toInt() == Handle)
                        return true;
            return false;
        };
        // Any error seen, even one on another handle, makes the wait fail.
        return QTest::qWaitFor(seen, Wait) && failed.isEmpty();
    }
};

} // namespace

class tst_ControlConnectionContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void SingleWriteReachesItsRegister_data()
    {
        QTest::addColumn<int>("Layout");
        QTest::addColumn<int>("Param");
        QTest::addColumn<int>("Value");
        QTest::addColumn<int>("Register");  // what the unit holds afterwards

        // The unit holds the low 16 bits of the value: 65535 and -1 both become 0xFFFF, and -32768
        // becomes 0x8000.
        QTest::newRow("layout 1") << 1 << 40 << 4095 << 4095;
        QTest::newRow("layout 0") << 0 << 40 << 4095 << 4095;
        QTest::newRow("65535 as all bits") << 1 << 44 << 65535 << 0xFFFF;
        QTest::newRow("32768") << 0 << 44 << 32768 << 0x8000;
        QTest::newRow("-1 as all bits") << 1 << 45 << -1 << 0xFFFF;
        QTest::newRow("-32768") << 0 << 45 << -32768 << 0x8000;
        QTest::newRow("32767") << 1 << 45 << 32767 << 0x7FFF;
    }

    void SingleWriteReachesItsRegister()
    {
        QFETCH(int, Layout);
        QFETCH(int, Param);
        QFETCH(int, Value);
        QFETCH(int, Register);
        Rig rig(Layout);
        // Recorded first, to show afterwards that no neighbouring register was written.
        const quint16 below = rig.Sim.Unit().Value(Param - 1);
        const quint16 above = rig.Sim.Unit().Value(Param + 1);

        QVERIFY(rig.Writes().WaitForWriteSlot());
        rig.Writes().WriteParam(Param, Value);
        // The completion handling learns the parameter from the control's tag.
        QCOMPARE(rig.Control.Tag(), QString::number(Param));
        QVERIFY(rig.Session.IsWriteInFlight());
        QVERIFY(rig.WaitForOutcome(RequestHandles::SingleWriteHandle));
        QCOMPARE(rig.Sim.Unit().Value(Param), quint16(Register));
        QCOMPARE(rig.Sim.Unit().Value(Param - 1), below);
        QCOMPARE(rig.Sim.Unit().Value(Param + 1), above);
    }

    void WholeSetPutsEachParameterAtItsRegister_data()
    {
        QTest::addColumn<int>("Layout");
        QTest::newRow("layout 0") << 0;
        QTest::newRow("layout 1") << 1;
    }

    void WholeSetPutsEachParameterAtItsRegister()
    {
        QFETCH(int, Layout);
        Rig rig(Layout);
        // The unit's own values, so its line settings and layout stay, with a few changed.
        QVector<qint32> values(rig.Halvo.ParamCount());
        // Index 0 is never filled from the unit or compared, so parameters run from 1 to
        // ParamCount minus 1.
        for (int p = 1; p < values.size(); ++p)
            values[p] = rig.Sim.Unit().Value(p);
        values[40] = 65535;
        values[44] = 32768;
        values[45] = -1;
        values[values.size() - 1] = 1234;

        QVERIFY(rig.Writes().WriteAll(values));
        QVERIFY(rig.WaitForOutcome(RequestHandles::WriteAllHandle));
        for (int p = 1; p < values.size(); ++p)
            QCOMPARE(qint32(rig.Sim.Unit().Value(p)), Global::UnsignedWord(Global::SignedWord(values[p])));
    }

    void ClosedConnectionWritesNothing()
    {
        Rig rig(1);
        rig.Control.CloseConnection();
        QSignalSpy frames(&rig.Sim, &SimUnit::FrameHandled);
        QVERIFY(!rig.Writes().WaitForWriteSlot());
        QVERIFY(!rig.Writes().WriteAll(QVector<qint32>(rig.Halvo.ParamCount(), 0)));
        // The refused whole-set write is not left marked as busy.
        QVERIFY(!rig.Control.IsBusy(RequestHandles::WriteAllHandle));
        QTest::qWait(100);
        QCOMPARE(frames.size(), 0);
    }

    void WaitLastsUntilTheWriteEnds()
    {
        Rig rig(1);
        QSignalSpy done(&rig.Control, &Mbaxp1::RequestDone);
        // The write is started without waiting first; the wait then lasts until that write ends.
        rig.Writes().WriteParam(40, 2000);
        QVERIFY(rig.Writes().WaitForWriteSlot());
        // The outcome was handled during the wait, with events running.
        QCOMPARE(done.size(), 1);
        QCOMPARE(rig.Sim.Unit().Value(40), quint16(2000));
    }

    void ConnectionClosedDuringTheWait()
    {
        Rig rig(1);
        // With no answer, the write stays in flight, so only the close can end the wait.
        rig.Sim.SetFault(SimUnit::Fault::Silence);
        rig.Writes().WriteParam(40, 2000);
        QTimer::singleShot(20, &rig.Control, [&] { rig.Control.CloseConnection(); });
        QVERIFY(!rig.Writes().WaitForWriteSlot());
        QVERIFY(!rig.Control.IsOpen());
    }
};

QTEST_GUILESS_MAIN(tst_ControlConnectionContext)
#include "tst_ControlConnectionContext.moc"
