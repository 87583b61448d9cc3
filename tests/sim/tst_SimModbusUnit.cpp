/*
 * Tests the simulated Modbus unit at the frame level. Each request is built from hex with its CRC
 * appended and passed to Serve, and the reply is compared byte for byte. The cases cover which
 * line settings the unit hears, reads, writes and exception replies in both register layouts,
 * settings that take effect only after the acknowledgement, the swept live values, and loading
 * presets from an SQLite file. In layout 0 register p holds parameter p; in layout 1 it holds
 * parameter p + 1, and Value and Number take parameter numbers.
 */
#include "ModbusRtuCodec.h"
#include "SimModbusUnit.h"
#include "SimPresets.h"
#include "SqliteFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Frame(const char* Hex)
{
    // Spaces are removed before decoding the hex, so both requests and expected replies can be
    // written as spaced bytes; the CRC is then appended.
    return ModbusRtuCodec::WithCrc(QByteArray::fromHex(QByteArray(Hex).replace(' ', "")));
}

SimLine Seen(int Baud, bool Odd, bool TwoStop)
{
    SimLine Line;
    Line.BaudRate = Baud;
    Line.OddParity = Odd;
    Line.TwoStopBits = TwoStop;
    return Line;
}

}

class TestSimModbusUnit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Hears_data()
    {
        QTest::addColumn<int>("ParityStop");
        QTest::addColumn<SimLine>("Line");
        QTest::addColumn<bool>("Heard");
        // The row names give the ParityStop indices: 0 is N1, 1 is N2, 2 is E1 and 3 is O1.
        QTest::newRow("N1 at N1") << 0 << Seen(19200, false, false) << true;
        QTest::newRow("N1 at other speed") << 0 << Seen(9600, false, false) << false;
        QTest::newRow("N1 at N2") << 0 << Seen(19200, false, true) << false;
        QTest::newRow("N1 at O1") << 0 << Seen(19200, true, false) << false;
        QTest::newRow("N2 at N2") << 1 << Seen(19200, false, true) << true;
        QTest::newRow("N2 at N1") << 1 << Seen(19200, false, false) << false;
        // A pty shows no even parity: E1 and N1 are the same line there.
        QTest::newRow("E1 at N1") << 2 << Seen(19200, false, false) << true;
        QTest::newRow("O1 at O1") << 3 << Seen(19200, true, false) << true;
        QTest::newRow("O1 at N1") << 3 << Seen(19200, false, false) << false;
    }
    void Hears()
    {
        QFETCH(int, ParityStop);
        QFETCH(SimLine, Line);
        SimModbusUnit Unit(SimModbusUnit::DefaultValues());
        // Baud index 3 is set; 19200 is the only speed heard in the rows above, and 9600 is
        // refused.
        QVERIFY(Unit.SetBaudIndex(3));
        QVERIFY(Unit.SetParityStopIndex(ParityStop));
        QTEST(Unit.Hears(Line), "Heard");
    }

    void Serve_data()
    {
        QTest::addColumn<int>("Layout");
        QTest::addColumn<QByteArray>("Request");
        QTest::addColumn<QByteArray>("Reply");
        // Function 3 reads register 0x45 = 69 with a count of 1, and the reply carries the marker
        // 0x5555.
        QTest::newRow("marker in layout 0") << 0 << Frame("01 03 00 45 00 01") << Frame("01 03 02 55 55");
        QTest::newRow("marker one lower in layout 1") << 1 << Frame("01 03 00 44 00 01") << Frame("01 03 02 55 55");
        // In layout 1, registers 64 and 65 hold the default address 1 and baud index 4.
        QTest::newRow("address and baud in layout 1") << 1 << Frame("01 03 00 40 00 02") << Frame("01 03 04 00 01 00 04");
        // Register 0x63 = 99 is the last register in layout 0.
        QTest::newRow("last register") << 0 << Frame("01 03 00 63 00 01") << Frame("01 03 02 00 00");
        // With the shift in layout 1, register 99 lies past the end, which gives the exception
        // reply: function 0x83 with code 02.
        QTest::newRow("past the last") << 1 << Frame("01 03 00 63 00 01") << Frame("01 83 02");
        // 0x7E = 126 registers is more than the 125 a function 3 reply can carry, so the unit
        // answers with code 03.
        QTest::newRow("too many") << 0 << Frame("01 03 00 00 00 7E") << Frame("01 83 03");
        QTest::newRow("write echo") << 0 << Frame("01 06 00 28 0F FF") << Frame("01 06 00 28 0F FF");
        // Register 0x42 = 66 is the baud index, and an index of 5 is refused.
        QTest::newRow("bad baud index") << 0 << Frame("01 06 00 42 00 05") << Frame("01 86 03");
        // A function 16 reply echoes only the start register and the count.
        QTest::newRow("block echo") << 0 << Frame("01 10 00 51 00 02 04 00 01 00 02") << Frame("01 10 00 51 00 02");
        // This block puts 0x0100 = 256 into register 65, the address, and the whole request is
        // refused with code 03.
        QTest::newRow("block with bad address") << 0 << Frame("01 10 00 40 00 02 04 00 01 01 00") << Frame("01 90 03");
        QTest::newRow("unknown function") << 0 << Frame("01 04 00 00 00 01") << Frame("01 84 01");
    }
    void Serve()
    {
        QFETCH(int, Layout);
        QFETCH(QByteArray, Request);
        SimModbusUnit Unit(SimModbusUnit::DefaultValues());
        QVERIFY(Unit.SetLayout(Layout));
        const SimModbusUnit::Answer A = Unit.Serve(Request, 0);
        QTEST(A.Reply, "Reply");
        // None of these requests may switch the unit to the boot loader.
        QVERIFY(!A.EnterBootLoader);
    }

    void WritesTakeEffectAfterTheReply()
    {
        SimModbusUnit Unit(SimModbusUnit::DefaultValues());
        // The acknowledgement still comes from the old address.
        QCOMPARE(Unit.Serve(Frame("01 06 00 41 00 09"), 0).Reply, Frame("01 06 00 41 00 09"));
        QCOMPARE(Unit.Address(), 9);
        // Registers 66 to 68 receive baud index 2, parity index 3 and layout 1, which gives 9600
        // O1 in layout 1.
        QCOMPARE(Unit.Serve(Frame("09 10 00 42 00 03 06 00 02 00 03 00 01"), 0).Reply, Frame("09 10 00 42 00 03"));
        QCOMPARE(Unit.LineText(), QStringLiteral("9600 O1"));
        QCOMPARE(Unit.Layout(), 1);
        // The marker is the unit's own; a write of it is taken but changes nothing.
        QVERIFY(!Unit.Serve(Frame("09 06 00 44 00 00"), 0).Reply.isEmpty());
        // Register 0x44 in layout 1 is parameter 69, the marker, and it keeps 0x5555.
        QCOMPARE(Unit.Value(69), 0x5555);
        // Register 2 in layout 1 is parameter 3, and writing 99 there asks for the boot loader;
        // Restart then clears parameter 3.
        QVERIFY(Unit.Serve(Frame("09 06 00 02 00 63"), 0).EnterBootLoader);
        Unit.Restart();
        QCOMPARE(Unit.Value(3), 0);
    }

    void ReinitializeKeepsTheLine()
    {
        SimModbusUnit Unit(SimModbusUnit::DefaultValues());
        Unit.SetValue(40, 77);
        Unit.SetAddress(12);
        // Writing 1 to parameter 3 resets the values, so parameter 40 drops from 77 to 0, while
        // the address 12 set on the line stays.
        Unit.Serve(Frame("0C 06 00 03 00 01"), 0);
        QCOMPARE(Unit.Value(40), 0);
        QCOMPARE(Unit.Address(), 12);
    }

    void LiveValues_data()
    {
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Manual");
        QTest::addColumn<qint64>("ElapsedMs");
        QTest::addColumn<int>("Distance");
        QTest::addColumn<int>("Volts");
        // Range 6.00 to 60.00 in, crossed in 60 s; near 12.00 in = 0 V, far 48.00 in = 10 V.
        QTest::newRow("distance mode at the start") << 1 << 0 << qint64(0) << 600 << 0;
        // At 30 s the distance is 600 + 5400 × 30/60 = 3300, and the output is (3300 − 1200) ×
        // 1000 / 3600 = 583.
        QTest::newRow("distance mode half way") << 1 << 0 << qint64(30000) << 3300 << 583;
        // At 55 s the distance is 600 + 4950 = 5550, past far at 4800, so the output stays at
        // 1000.
        QTest::newRow("distance mode past far") << 1 << 0 << qint64(55000) << 5550 << 1000;
        // At 80 s the sweep is 20 s into the way back: 6000 − 1800 = 4200, and (4200 − 1200) ×
        // 1000 / 3600 = 833.
        QTest::newRow("coming back") << 1 << 0 << qint64(80000) << 4200 << 833;
        // Mode 0 scales the manual value to the output: 4095 gives 1000 and 2048 gives 500, while
        // the distance stays at its start of 600.
        QTest::newRow("manual full scale") << 0 << 4095 << qint64(0) << 600 << 1000;
        QTest::newRow("manual half") << 0 << 2048 << qint64(0) << 600 << 500;
        // Diameter mode sweeps the same way (4200 at 40 s), but its output does not follow the
        // distance-mode formula.
        QTest::newRow("diameter mode") << 2 << 0 << qint64(40000) << 4200 << 444;
    }
    void LiveValues()
    {
        QFETCH(int, Mode);
        QFETCH(int, Manual);
        QFETCH(qint64, ElapsedMs);
        SimModbusUnit Unit(SimModbusUnit::DefaultValues());
        // Parameter 39 is the mode and 40 the manual value; 32 is the distance and 46 the output
        // read back below.
        Unit.SetValue(39, static_cast<quint16>(Mode));
        Unit.SetValue(40, static_cast<quint16>(Manual));
        Unit.UpdateLive(ElapsedMs);
        QTEST(static_cast<int>(Unit.Value(32)), "Distance");
        QTEST(static_cast<int>(Unit.Value(46)), "Volts");
    }

    // The shipped presets hold distances above 327.67": read as signed words
    // they would pin the sweep and the output.
    void SweepsTheShippedRange()
    {
        QString Error;
        QList<bool> Signed;
        const auto Values = SimPresets::LoadValues(QStringLiteral(VANTELO_BIN_DIR "/Presets.fil"), &Error, &Signed);
        QVERIFY2(Values, qPrintable(Error));
        SimModbusUnit Unit(*Values, Signed);
        QCOMPARE(Unit.Value(39), 1);
        const int MinRange = Unit.Number(24);
        const int MaxRange = Unit.Number(25);
        const int NearVolts = Unit.Number(36);
        const int FarVolts = Unit.Number(37);
        QVERIFY(MaxRange > 32767);

        // What a master polling distance to output voltage every 100 ms reads;
        // the presets' layout puts parameter p in register p - 1.
        QCOMPARE(Unit.Layout(), 1);
        // In layout 1, register 0x1F = 31 is parameter 32, the distance; the 15 registers run
        // through parameter 46, whose bytes start 28 after the distance.
        const QByteArray Poll = Frame("01 03 00 1F 00 0F");
        int Lowest = MaxRange;
        qint64 ReachedMaxMs = -1;
        bool Between = false;
        // The loop covers two full sweeps in 100 ms steps, the polling rate it models.
        for (qint64 Ms = 0; Ms <= 2 * SimModbusUnit::SweepMs; Ms += 100) {
            const QByteArray Reply = Unit.Serve(Poll, Ms).Reply;
            // The reply is address, function, byte count, 30 data bytes and a 2-byte CRC.
            QCOMPARE(Reply.size(), 5 + 2 * 15);
            const int Distance = (quint8(Reply.at(3)) << 8) | quint8(Reply.at(4));
            const int Volts = (quint8(Reply.at(3 + 28)) << 8) | quint8(Reply.at(4 + 28));
            Lowest = std::min(Lowest, Distance);
            // ReachedMaxMs is the first poll within 100 (1.00 in) of MaxRange.
            if (ReachedMaxMs < 0 && Distance >= MaxRange - 100)
                ReachedMaxMs = Ms;
            // At least one output must fall strictly between the near and far voltages, showing
            // that the output is not pinned at either end.
            Between = Between || (Volts > NearVolts && Volts < FarVolts);
            QVERIFY2(Distance >= MinRange && Distance <= MaxRange, qPrintable(QStringLiteral("%1 at %2 ms").arg(Distance).arg(Ms)));
        }
        QVERIFY(Lowest <= MinRange + 100);
        // One way across in about a minute.
        QVERIFY2(ReachedMaxMs >= 45000 && ReachedMaxMs <= 75000, qPrintable(QString::number(ReachedMaxMs)));
        QVERIFY(Between);

        // A signed parameter keeps its sign.
        QVERIFY(Signed.value(30));
        // -100 is stored as the word 0xFF9C and must come back as -100.
        Unit.SetValue(30, static_cast<quint16>(-100));
        QCOMPARE(Unit.Number(30), -100);
    }

    void PresetsGiveTheValues()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("Presets.fil"));
        {
            SqliteFile File(Path, SqliteFile::Mode::Create);
            QVERIFY(File.IsOpen());
            QCOMPARE(File.Execute(QStringLiteral("CREATE TABLE Parameters (Name TEXT, Value INTEGER)")), QString());
            SqliteFile::Statement Insert(File, QStringLiteral("INSERT INTO Parameters VALUES (?, ?)"));
            for (int p = 0; p < 95; ++p) {
                Insert.BindText(1, QStringLiteral("P%1").arg(p));
                // Row 12 holds 92 and row 65 holds 17; every other row p holds p × 3, so parameter
                // 40 gets 120.
                Insert.BindInteger(2, p == 12 ? 92 : p == 65 ? 17 : p * 3);
                QVERIFY2(Insert.Run(), qPrintable(Insert.ErrorText()));
            }
        }
        QString Error;
        const auto Values = SimPresets::LoadValues(Path, &Error);
        QVERIFY2(Values, qPrintable(Error));
        SimModbusUnit Unit(*Values);
        // The parameter count comes from row 12.
        QCOMPARE(Unit.ParamCount(), 92);
        QCOMPARE(Unit.Address(), 17);
        QCOMPARE(Unit.Value(40), 120);

        // A missing file gives no values and leaves an error text.
        QVERIFY(!SimPresets::LoadValues(Dir.filePath(QStringLiteral("missing.fil")), &Error));
        QVERIFY(!Error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimModbusUnit)
#include "tst_SimModbusUnit.moc"
