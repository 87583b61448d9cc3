/*
 * Runs our Mbaxp1 master against Qt's Modbus RTU server, with each register value checked on the
 * server side rather than through our own code. Bytes the master writes reach one pty, and that
 * pty's Received signal forwards them to the other pty, where the server reads them; replies come
 * back the same way. initTestCase must run first: it opens both ptys, fills the server's registers
 * and opens the master. The test slots then share one master and one event list, so handles and
 * register contents carry over from one slot to the next.
 */
#include "CommSettings.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "SimPty.h"

#include <QModbusRtuSerialServer>
#include <QSerialPort>
#include <QTest>

// Our master against Qt's own Modbus RTU server, so a fault shared by our
// master and our simulated unit cannot hide. Two ptys joined back to back
// make the null-modem cable between them.
class TestMbaxp1QtServer : public QObject
{
    Q_OBJECT

    SimPty MasterEnd;
    SimPty ServerEnd;
    QModbusRtuSerialServer Server;
    Mbaxp1 Control;
    // One entry per finished request: the handle, then 0 for RequestDone or the error code from
    // RequestError.
    QList<QPair<int, int>> Events;

    // Returns the first event logged after this send: 0 or its error code, -1 if nothing arrives
    // within 5 s, and -2 if that event has another handle. Earlier events are skipped because the
    // search starts at index Before.
    int RunOnce(int Handle)
    {
        const qsizetype Before = Events.size();
        Control.SendOnce(Handle);
        if (!QTest::qWaitFor([&] { return Events.size() > Before; }, 5000))
            return -1;
        return Events.at(Before).first == Handle ? Events.at(Before).second : -2;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString Error;
        QVERIFY2(MasterEnd.Open(&Error), qPrintable(Error));
        QVERIFY2(ServerEnd.Open(&Error), qPrintable(Error));
        connect(&MasterEnd, &SimPty::Received, &ServerEnd, &SimPty::Send);
        connect(&ServerEnd, &SimPty::Received, &MasterEnd, &SimPty::Send);

        QModbusDataUnitMap Map;
        // Holding registers 0 to 99 exist; any address from 100 up makes the server raise an
        // exception.
        Map.insert(QModbusDataUnit::HoldingRegisters, {QModbusDataUnit::HoldingRegisters, 0, 100});
        Server.setMap(Map);
        Server.setServerAddress(7);
        Server.setConnectionParameter(QModbusDevice::SerialPortNameParameter, ServerEnd.SlavePath());
        Server.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud19200);
        Server.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
        Server.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        Server.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        QVERIFY(Server.connectDevice());
        QVERIFY(Server.setData(QModbusDataUnit::HoldingRegisters, 69, 0x5555));
        // 0xFFFF lets Reads check that a register comes back signed.
        QVERIFY(Server.setData(QModbusDataUnit::HoldingRegisters, 70, 0xFFFF));

        MapPort(1, MasterEnd.SlavePath());
        connect(&Control, &Mbaxp1::RequestDone, this, [this](int Handle) { Events.append({Handle, 0}); });
        connect(&Control, &Mbaxp1::RequestError, this, [this](int Handle, int Code) { Events.append({Handle, Code}); });
        CommSettings::SetMbaxp1CommProperties(Control, 1, 3, 0, 500);
        QVERIFY(Control.OpenConnection());
    }

    void Reads()
    {
        QVERIFY(Control.DefineRead(3, 7, 69, 2, 500));
        QCOMPARE(RunOnce(3), 0);
        QCOMPARE(Control.RequestRegister(3, 0), 0x5555);
        // Register 70 holds 0xFFFF, which reads back as the signed 16-bit value -1.
        QCOMPARE(Control.RequestRegister(3, 1), -1);
    }

    void Writes()
    {
        QVERIFY(Control.DefineWrite(0, 7, 40, 1000));
        Control.SetRequestRegister(0, 0, 4095);
        QCOMPARE(RunOnce(0), 0);
        quint16 Value = 0;
        QVERIFY(Server.data(QModbusDataUnit::HoldingRegisters, 40, &Value));
        QCOMPARE(Value, 4095);

        QVERIFY(Control.DefineWriteBlock(4, 7, 1, 99, 4000));
        for (int i = 0; i < 99; ++i)
            Control.SetRequestRegister(4, i, static_cast<qint16>(1000 - 20 * i));
        QCOMPARE(RunOnce(4), 0);
        QVERIFY(Server.data(QModbusDataUnit::HoldingRegisters, 99, &Value));
        // Index 98 of a block that starts at 1 lands on register 99: 1000 - 1960 = -960.
        QCOMPARE(static_cast<qint16>(Value), 1000 - 20 * 98);
    }

    void ExceptionAndSilence()
    {
        // Past the server's registers: its "illegal data address".
        QVERIFY(Control.DefineRead(1, 7, 90, 20, 200));
        // Registers 90 to 109 pass the end at 99, so the server answers with Modbus exception code
        // 2.
        QCOMPARE(RunOnce(1), 2);
        // Nobody at slave 8.
        QVERIFY(Control.DefineRead(2, 8, 1, 1, 50));
        QCOMPARE(RunOnce(2), 10);
        // Registers 0 to 99 exactly fill the map, so this read succeeds after both failures.
        QVERIFY(Control.DefineRead(1, 7, 0, 100, 200));
        QCOMPARE(RunOnce(1), 0);
    }
};

QTEST_GUILESS_MAIN(TestMbaxp1QtServer)
#include "tst_Mbaxp1QtServer.moc"
