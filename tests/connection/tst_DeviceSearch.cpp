#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "DeviceSearch.h"
#include "FakeMessageBoxService.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "SimUnit.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int Wait = 20000;  // generous: sanitizer builds and busy machines

const QStringList BaudTexts = {"2400", "4800", "9600", "19200", "38400"};

// The engine on the real control; the probe outcomes come from the session's
// controller, as the search window takes them.
struct Rig
{
    QuietConnectionWindow Window;
    ConnectionSession Session{Window};
    Mbaxp1& Control = Session.Control();
    DeviceSearch::Range Limits;
    QStringList Applied;  // "port,baud,parity,timeout" per settings change
    ScopedFakeMessageBoxes Boxes;
    DeviceSearch Search{Session, [this] { return Limits; }};
    QSignalSpy Found{&Search, &DeviceSearch::DeviceFound};
    QSignalSpy Ended{&Search, &DeviceSearch::SearchEnded};
    // What the window would show; the engine itself opens no box.
    QList<RuleMessage> Warnings;

    Rig()
    {
        QObject::connect(&Search, &DeviceSearch::Warning, [this](const RuleMessage& Message) { Warnings << Message; });
        QObject::connect(&Session, &ConnectionSession::CommPropertiesSet, [this](int Port, int Baud, int Parity, int Timeout) {
            Applied << QStringLiteral("%1,%2,%3,%4").arg(Port).arg(Baud).arg(Parity).arg(Timeout);
        });
        QObject::connect(&Session.Controller(), &ConnectionController::FoundDevice, &Search, &DeviceSearch::FoundDevice);
    }

    bool RunToEnd(int From, int To, bool Vary)
    {
        Limits = {From, To, Vary};
        if (!Search.Start())
            return false;
        return Ended.wait(Wait * 4) || !Search.IsSearching();
    }

    // Address, baud index, parity/stop index of every unit found.
    QList<QList<int>> FoundRows() const
    {
        QList<QList<int>> rows;
        for (const QList<QVariant>& signal : Found)
            rows << QList<int>{signal.at(0).toInt(), signal.at(1).toInt(), signal.at(2).toInt()};
        return rows;
    }
};

// A simulated unit in this process, reachable as port 1.
struct SimRig : Rig
{
    SimUnit Sim;
    QSignalSpy Frames{&Sim, &SimUnit::FrameHandled};

    SimRig(int Address, int BaudIndex, int ParityStopIndex)
    {
        QString error;
        Sim.Unit().SetAddress(Address);
        Sim.Unit().SetBaudIndex(BaudIndex);
        Sim.Unit().SetParityStopIndex(ParityStopIndex);
        QVERIFY2(Sim.Start(QString(), &error), qPrintable(error));
        MapPort(1, Sim.DevicePath());
    }

    QList<int> ProbedSlaves() const
    {
        QList<int> slaves;
        for (const QList<QVariant>& frame : Frames)
            slaves << frame.at(0).toInt();
        return slaves;
    }
};

} // namespace

class tst_DeviceSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TwentyCombinationsFrom38400O1Down()
    {
        QStringList order;
        int baud = -7;
        int parity = -7;
        for (bool first = true; DeviceSearch::NextCommSettings(baud, parity, first); first = false)
            order << QStringLiteral("%1 %2").arg(baud).arg(parity);
        QCOMPARE(order, (QStringList{"4 3", "4 2", "4 1", "4 0", "3 3", "3 2", "3 1", "3 0", "2 3", "2 2",
                                     "2 1", "2 0", "1 3", "1 2", "1 1", "1 0", "0 3", "0 2", "0 1", "0 0"}));
        // Past the last one the last combination tried stays.
        QCOMPARE(baud, 0);
        QCOMPARE(parity, 0);
    }

    void SearchTimeoutsFollowTheBaudIndex_data()
    {
        QTest::addColumn<int>("BaudIndex");
        QTest::addColumn<int>("Timeout");
        QTest::newRow("2400") << 0 << 120;
        QTest::newRow("4800") << 1 << 60;
        QTest::newRow("9600") << 2 << 30;
        QTest::newRow("38400") << 4 << 30;
        QTest::newRow("out of range") << 9 << 30;
    }

    void SearchTimeoutsFollowTheBaudIndex()
    {
        QFETCH(int, BaudIndex);
        QFETCH(int, Timeout);
        QCOMPARE(DeviceSearch::SearchTimeoutFor(BaudIndex), Timeout);
        Rig rig;
        rig.Search.Load(3, BaudIndex, 1);
        QCOMPARE(rig.Applied, QStringList{QStringLiteral("3,%1,1,%2").arg(BaudIndex).arg(Timeout)});
        QCOMPARE(rig.Control.ResponseTimeout(), Timeout);
    }

    void OneAddressMakesOneProbe()
    {
        SimRig rig(10, 4, 0);
        rig.Search.Load(1, 4, 0);
        QVERIFY(rig.RunToEnd(10, 10, false));
        QCOMPARE(rig.ProbedSlaves(), QList<int>{10});
        QCOMPARE(rig.FoundRows(), (QList<QList<int>>{{10, 4, 0}}));
        QCOMPARE(rig.Search.DevicesFound(), 1);
        QVERIFY(!rig.Control.IsOpen());
        QVERIFY(rig.Boxes->Boxes.isEmpty());
    }

    void StopLetsTheProbeInFlightFinish()
    {
        SimRig rig(1, 4, 0);
        rig.Search.Load(1, 4, 0);
        rig.Limits = {1, 247, false};
        QVERIFY(rig.Search.Start());
        rig.Search.Stop();
        QVERIFY(rig.Ended.wait(Wait));
        // The answer to the probe already out is still reported; nothing follows it.
        QCOMPARE(rig.FoundRows(), (QList<QList<int>>{{1, 4, 0}}));
        QCOMPARE(rig.ProbedSlaves(), QList<int>{1});
        QVERIFY(!rig.Control.IsOpen());
    }

    void VaryTriesTheTwentyCombinationsInOrder()
    {
        // The simulated program logs every request with the line settings it saw.
        QProcess sim;
        sim.start(QStringLiteral(VANTELO_SIM_PATH),
                  {"--address", "7", "--baud", "9600", "--parity", "N1"});
        QVERIFY(sim.waitForStarted(Wait));
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), Wait);
        MapPort(1, QString::fromLocal8Bit(sim.readLine()).trimmed());

        Rig rig;
        rig.Search.Load(1, 4, 1);
        QVERIFY(rig.RunToEnd(7, 7, true));

        // On a pty even parity cannot be seen: E1 reaches the unit as N1.
        QStringList expected;
        for (int baud = 4; baud >= 0; --baud)
            for (const char* parity : {"O1", "N1", "N2", "N1"})
                expected << BaudTexts.at(baud) + QLatin1Char(' ') + QLatin1String(parity);
        const QRegularExpression probe(QStringLiteral("slave 7 function 3 (?:register \\d+ )?at (\\d+ [NOE][12])"));
        QStringList seen;
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // A read can end inside a line: only whole lines are matched.
                log += sim.readAllStandardError();
                const qsizetype end = log.lastIndexOf('\n') + 1;
                for (const QString& line : QString::fromLocal8Bit(log.left(end)).split(QLatin1Char('\n')))
                    if (const auto match = probe.match(line); match.hasMatch())
                        seen << match.captured(1);
                log.remove(0, end);
                return seen.size() >= expected.size();
            }(),
            Wait);
        QCOMPARE(seen, expected);
        // 9600 E1 and 9600 N1 both reach it: listed twice, with their own indexes.
        QCOMPARE(rig.FoundRows(), (QList<QList<int>>{{7, 2, 2}, {7, 2, 0}}));
        QCOMPARE(rig.Applied.first(), QStringLiteral("1,4,1,30"));
        QCOMPARE(rig.Applied.size(), 21);
        QCOMPARE(rig.Applied.last(), QStringLiteral("1,0,0,120"));
        QCOMPARE(rig.Search.SearchBaudIndex(), 0);
        QCOMPARE(rig.Search.SearchParityStopIndex(), 0);
        QVERIFY(!rig.Control.IsOpen());
        sim.terminate();
        sim.waitForFinished(Wait);
    }

    void LateReplyIsNeverAFind_data()
    {
        QTest::addColumn<int>("BaudIndex");
        QTest::addColumn<int>("To");
        QTest::addColumn<bool>("Vary");
        QTest::addColumn<QList<QList<int>>>("Rows");
        // 2400 baud: a 120 ms time-out leaves the late reply room on a busy
        // machine to come after the time-out and within the quiet wait.
        QTest::newRow("probe of the next address") << 0 << 8 << false << QList<QList<int>>{};
        // 2400 E1 reaches the unit as N1 on a pty; N2 does not reach it.
        QTest::newRow("probe of the same address under the next settings")
            << 0 << 7 << true << QList<QList<int>>{{7, 0, 0}};
    }
    void LateReplyIsNeverAFind()
    {
        QFETCH(int, BaudIndex);
        QFETCH(int, To);
        QFETCH(bool, Vary);
        QFETCH(QList<QList<int>>, Rows);
        // The unit at 7 answers its first probe half a time-out after the
        // time-out, which counts from when the probe's 8 bytes (34 ms at
        // 2400 baud) have left the wire.
        SimRig rig(7, BaudIndex, 0);
        const int Timeout = DeviceSearch::SearchTimeoutFor(BaudIndex);
        rig.Sim.SetFault(SimUnit::Fault::Delay, 1, Timeout + 34 + Timeout / 2);
        rig.Search.Load(1, BaudIndex, 0);
        QVERIFY(rig.RunToEnd(7, To, Vary));
        QCOMPARE(rig.FoundRows(), Rows);
        QCOMPARE(rig.ProbedSlaves().size(), Vary ? 20 : 2);
    }

    void StartAfterAllCombinationsProbesWithTheLastOne()
    {
        SimRig rig(3, 0, 0);
        rig.Search.Load(1, 4, 0);
        QVERIFY(rig.RunToEnd(3, 3, true));
        rig.Found.clear();
        rig.Frames.clear();
        QVERIFY(rig.RunToEnd(3, 3, false));
        // 2400 N1, the settings last applied.
        QCOMPARE(rig.FoundRows(), (QList<QList<int>>{{3, 0, 0}}));
        QCOMPARE(rig.Control.BaudCode(), 3);
    }

    void PortThatCannotOpenGivesItsMessage()
    {
        MapPort(1, QStringLiteral("/nonexistent/tty-for-search"));
        Rig rig;
        rig.Search.Load(1, 4, 0);
        rig.Limits = {1, 247, false};
        QVERIFY(!rig.Search.Start());
        QVERIFY(!rig.Search.IsSearching());
        const RuleMessage Refusal{"Error 47. The com port could not be opened.  The port does not exist or is in use "
                                  "by another application.",
                                  MsgBox::OkOnly | MsgBox::Exclamation, QString()};
        QCOMPARE(rig.Warnings, QList<RuleMessage>{Refusal});
        QVERIFY(rig.Boxes->Boxes.isEmpty());
        QCOMPARE(rig.Ended.size(), 0);
    }

    void ProbeThatCannotBeDefinedEndsTheSearch()
    {
        SimRig rig(1, 4, 0);
        rig.Search.Load(1, 4, 0);
        // No slave 0 can be asked: the definition is refused.
        rig.Limits = {0, 0, false};
        rig.Search.Start();
        QCOMPARE(rig.Ended.size(), 1);
        QVERIFY(!rig.Search.IsSearching());
        QVERIFY(!rig.Control.IsOpen());
        QCOMPARE(rig.Warnings.size(), 1);
        QCOMPARE(rig.Warnings[0].Prompt, QStringLiteral("Read Error: 22"));
        QVERIFY(rig.Boxes->Boxes.isEmpty());
    }

    void OutcomeWithoutProbeIsIgnored()
    {
        Rig rig;
        rig.Search.FoundDevice(0);
        QCOMPARE(rig.Found.size(), 0);
        QCOMPARE(rig.Ended.size(), 0);
    }

    void EngineGoneMidSearchClosesThePort()
    {
        SimUnit sim;
        QString error;
        QVERIFY2(sim.Start(QString(), &error), qPrintable(error));
        MapPort(1, sim.DevicePath());
        QuietConnectionWindow window;
        ConnectionSession session(window);
        Mbaxp1& control = session.Control();
        auto search = std::make_unique<DeviceSearch>(session, [] { return DeviceSearch::Range{}; });
        search->Load(1, 4, 0);
        QVERIFY(search->Start());
        QVERIFY(control.IsOpen());
        search.reset();
        QVERIFY(!control.IsOpen());
        // The cut-off probe still reports, to nobody; nothing breaks.
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(tst_DeviceSearch)
#include "tst_DeviceSearch.moc"
