/*
 * Reads and writes the simulated unit through Qt's own Modbus RTU client on the simulator's pty.
 * Each test gets a fresh SimUnit and a client at 38400 N1. Connect replaces the client whenever
 * the test needs different line settings. Finish takes ownership of a reply and waits for it, and
 * Read and Write both go through it. The cases cover the layout marker, functions 6 and 16,
 * settings adopted after the acknowledgement, two units sharing one line, one-shot faults, and a
 * trip into the boot loader and back.
 */
#include "SimUnit.h"

#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QSerialPort>
#include <QTest>

// Qt's own Modbus RTU client reads and writes the simulated unit, so a fault
// shared by our master and our unit cannot hide.
class TestSimUnit : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimUnit> Sim;
    std::unique_ptr<QModbusRtuSerialClient> Client;

    void Connect(int Baud, QSerialPort::StopBits Stop = QSerialPort::OneStop, QSerialPort::Parity Parity = QSerialPort::NoParity)
    {
        // The old client is disconnected before the new one is made, so the pty is released before
        // it is opened again.
        if (Client)
            Client->disconnectDevice();
        Client = std::make_unique<QModbusRtuSerialClient>();
        Client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, Sim->DevicePath());
        Client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, Baud);
        Client->setConnectionParameter(QModbusDevice::SerialParityParameter, Parity);
        Client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        Client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, Stop);
        // 300 ms with no retries gives one attempt per request; the 600 ms delay fault is
        // therefore beyond it.
        Client->setTimeout(300);
        Client->setNumberOfRetries(0);
        QVERIFY(Client->connectDevice());
    }

    // The reply once finished: its error and values.
    QModbusDevice::Error Finish(QModbusReply* Reply, QList<quint16>* Values = nullptr)
    {
        if (!Reply)
            return QModbusDevice::UnknownError;
        // Once a reply is non-null it is owned here, so it is deleted on every return below.
        std::unique_ptr<QModbusReply> Owned(Reply);
        // A reply that has not finished within 5 s is reported as TimeoutError.
        if (!QTest::qWaitFor([&] { return Reply->isFinished(); }, 5000))
            return QModbusDevice::TimeoutError;
        if (Values)
            *Values = Reply->result().values();
        return Reply->error();
    }

    QModbusDevice::Error Read(int Slave, int Address, int Count, QList<quint16>* Values = nullptr)
    {
        return Finish(Client->sendReadRequest({QModbusDataUnit::HoldingRegisters, Address, static_cast<quint16>(Count)}, Slave),
            Values);
    }

    QModbusDevice::Error Write(int Slave, int Address, const QList<quint16>& Values)
    {
        return Finish(Client->sendWriteRequest({QModbusDataUnit::HoldingRegisters, Address, Values}, Slave));
    }

private Q_SLOTS:
    void init()
    {
        Sim = std::make_unique<SimUnit>();
        QString Error;
        QVERIFY2(Sim->Start(QString(), &Error), qPrintable(Error));
        Connect(38400);
    }
    void cleanup()
    {
        // The client is released before the simulator, so it closes the port first.
        Client.reset();
        Sim.reset();
    }

    void ReadsTheLayoutMarker()
    {
        QList<quint16> Values;
        QCOMPARE(Read(1, 69, 1, &Values), QModbusDevice::NoError);
        QCOMPARE(Values, QList<quint16>{0x5555});
        Sim->Unit().SetLayout(1);
        // Layout 1 moves the marker to register 68; register 69 then holds something else.
        QCOMPARE(Read(1, 68, 2, &Values), QModbusDevice::NoError);
        QCOMPARE(Values.at(0), 0x5555);
        QVERIFY(Values.at(1) != 0x5555);
    }

    void WritesReachTheUnit()
    {
        // Qt sends one register with function 6 and more with function 16.
        QCOMPARE(Write(1, 40, {4095}), QModbusDevice::NoError);
        QCOMPARE(Sim->Unit().Value(40), 4095);
        // Three registers starting at 81 go out as one function 16 write, so register 83 holds the
        // last value.
        QCOMPARE(Write(1, 81, {1, 2, 65535}), QModbusDevice::NoError);
        QCOMPARE(Sim->Unit().Value(83), 65535);
        // An exception reply (Qt's header trips the undefined-behaviour check
        // when asked for its code, so only its kind is compared here).
        QCOMPARE(Read(1, 99, 2), QModbusDevice::ProtocolError);
    }

    void AdoptsNewSettingsAfterTheAcknowledgement()
    {
        // The write is acknowledged from address 1; after that only address 9 answers.
        QCOMPARE(Write(1, 65, {9}), QModbusDevice::NoError);
        QCOMPARE(Read(1, 69, 1), QModbusDevice::TimeoutError);
        QCOMPARE(Read(9, 69, 1), QModbusDevice::NoError);
        QCOMPARE(Write(9, 66, {2, 1}), QModbusDevice::NoError);   // 9600 N2
        // The acknowledgement still went out at 38400, and after it the unit no longer hears
        // 38400.
        QCOMPARE(Read(9, 69, 1), QModbusDevice::TimeoutError);
        Connect(9600, QSerialPort::TwoStop);
        QCOMPARE(Read(9, 69, 1), QModbusDevice::NoError);
        // Writing 1 to register 68 sets layout 1, which moves the marker into that same register.
        QCOMPARE(Write(9, 68, {1}), QModbusDevice::NoError);
        QList<quint16> Values;
        QCOMPARE(Read(9, 68, 1, &Values), QModbusDevice::NoError);
        QCOMPARE(Values, QList<quint16>{0x5555});
    }

    void SharesTheLineByAddressAndSettings()
    {
        QList<qint32> Second = SimModbusUnit::DefaultValues();
        // In the default values, index 65 is the address and index 67 is the parity; the baud rate
        // keeps its default of 38400.
        Second[65] = 2;
        Second[67] = 3;   // O1
        Sim->AddUnit(Second);
        const int Refused = Sim->Refused();
        // Unit 2 refuses a frame at N1, and the refused count rises by one.
        QCOMPARE(Read(2, 69, 1), QModbusDevice::TimeoutError);
        QCOMPARE(Sim->Refused(), Refused + 1);
        Connect(38400, QSerialPort::OneStop, QSerialPort::OddParity);
        QCOMPARE(Read(2, 69, 1), QModbusDevice::NoError);
        // Unit 1 at N1 does not hear a frame sent with odd parity.
        QCOMPARE(Read(1, 69, 1), QModbusDevice::TimeoutError);
    }

    void FaultsAndControlLines_data()
    {
        QTest::addColumn<QString>("Line");
        QTest::addColumn<int>("Error");
        QTest::newRow("silence") << "fault silence 1" << int(QModbusDevice::TimeoutError);
        QTest::newRow("exception") << "fault exception:4 1" << int(QModbusDevice::ProtocolError);
        QTest::newRow("delay past the client's time-out") << "fault delay:600 1" << int(QModbusDevice::TimeoutError);
    }
    void FaultsAndControlLines()
    {
        QFETCH(QString, Line);
        QFETCH(int, Error);
        QString Why;
        QVERIFY2(Sim->Command(Line, &Why), qPrintable(Why));
        QCOMPARE(int(Read(1, 1, 1)), Error);
        // The fault was for one answer only.
        QTest::qWait(700);
        QCOMPARE(Read(1, 1, 1), QModbusDevice::NoError);
        QVERIFY(!Sim->Command(QStringLiteral("fault sometimes"), &Why));
        QVERIFY(!Why.isEmpty());
    }

    void EntersAndLeavesTheBootLoader()
    {
        // Writing 99 to parameter 3 sends the unit into the boot loader, where Modbus reads go
        // unanswered.
        QCOMPARE(Write(1, 3, {99}), QModbusDevice::NoError);
        QVERIFY(Sim->InBootLoader());
        QCOMPARE(Read(1, 69, 1), QModbusDevice::TimeoutError);
        // The host resets the unit with the run flag set: Modbus again.
        Sim->BootLoader().SetEepromByte(SimBootLoader::RunFlagAddress, 0x00);
        // The client releases the pty so that a plain QSerialPort can open it and send a raw boot
        // frame.
        Client->disconnectDevice();
        QSerialPort Port(Sim->DevicePath());
        QVERIFY(Port.open(QIODevice::ReadWrite));
        Port.write(QByteArray::fromHex("0F0F00000004"));   // version with count 0: reset
        QTRY_VERIFY_WITH_TIMEOUT(!Sim->InBootLoader(), 5000);
        Port.close();
        Connect(38400);
        QList<quint16> Values;
        QCOMPARE(Read(1, 3, 1, &Values), QModbusDevice::NoError);
        // After the restart, parameter 3 reads back 0.
        QCOMPARE(Values, QList<quint16>{0});
    }
};

QTEST_GUILESS_MAIN(TestSimUnit)
#include "tst_SimUnit.moc"
