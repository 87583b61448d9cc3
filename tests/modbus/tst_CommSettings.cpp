/*
 * Tests the CommSettings tables that turn stored line settings into codes on an Mbaxp1 control,
 * and into speeds, texts, cycle times and error descriptions. Baud and parity/stop indices pick
 * rows of fixed tables. The rows show that indices outside a table fold onto an existing row
 * instead of reading past it, and which error codes have no text.
 */
#include "CommSettings.h"
#include "Mbaxp1.h"

#include <QTest>

using namespace CommSettings;

class TestCommSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A time-out of 0 takes the table's value for the baud index: 1200, 600, 350, 200 and 100 ms
    // for indices 0 to 4.
    void SetMbaxp1CommProperties_data()
    {
        QTest::addColumn<int>("BaudIndex");
        QTest::addColumn<int>("ParityStop");
        QTest::addColumn<int>("Timeout");
        QTest::addColumn<int>("BaudCode");
        QTest::addColumn<int>("ParityCode");
        QTest::addColumn<int>("StopBitsCode");
        QTest::addColumn<int>("ResponseTimeout");
        QTest::newRow("2400 N1") << 0 << 0 << 0 << 3 << 0 << 0 << 1200;
        QTest::newRow("4800 N2") << 1 << 1 << 0 << 4 << 0 << 1 << 600;
        QTest::newRow("9600 E1 table time-out") << 2 << 2 << 0 << 5 << 2 << 0 << 350;
        QTest::newRow("19200 O1") << 3 << 3 << 0 << 7 << 1 << 0 << 200;
        QTest::newRow("38400") << 4 << 0 << 0 << 8 << 0 << 0 << 100;
        // Any non-zero time-out is used as given, whether above or below the table value.
        QTest::newRow("explicit time-out") << 0 << 0 << 120 << 3 << 0 << 0 << 120;
        QTest::newRow("explicit time-out at 38400") << 4 << 0 << 120 << 8 << 0 << 0 << 120;
        // Parity/stop indices other than 0 to 3 give the O1 codes: parity 1 and stop-bits code 0.
        QTest::newRow("parity index above 3 is O1") << 4 << 7 << 0 << 8 << 1 << 0 << 100;
        QTest::newRow("negative parity index is O1") << 4 << -1 << 0 << 8 << 1 << 0 << 100;
        // Outside the tables: the row of index 4, never a read past them.
        QTest::newRow("baud index 5") << 5 << 0 << 0 << 8 << 0 << 0 << 100;
        QTest::newRow("baud index -1") << -1 << 0 << 0 << 8 << 0 << 0 << 100;
        QTest::newRow("baud index 32767") << 32767 << 0 << 0 << 8 << 0 << 0 << 100;
    }
    void SetMbaxp1CommProperties()
    {
        QFETCH(int, BaudIndex);
        QFETCH(int, ParityStop);
        QFETCH(int, Timeout);
        Mbaxp1 Control;
        // Serial port 7 is passed through unchanged.
        CommSettings::SetMbaxp1CommProperties(Control, 7, BaudIndex, ParityStop, Timeout);
        QCOMPARE(Control.SerialPort(), 7);
        QTEST(static_cast<int>(Control.BaudCode()), "BaudCode");
        QTEST(static_cast<int>(Control.ParityCode()), "ParityCode");
        QTEST(static_cast<int>(Control.StopBitsCode()), "StopBitsCode");
        QTEST(Control.ResponseTimeout(), "ResponseTimeout");
    }

    // Only indices 0 to 4 have a speed and a baud text, and only 0 to 3 a parity/stop text; others
    // give 0 and empty strings.
    void LineSettingTexts_data()
    {
        QTest::addColumn<int>("Index");
        QTest::addColumn<int>("Bits");
        QTest::addColumn<QString>("BaudText");
        QTest::addColumn<QString>("ParityStopText");
        QTest::newRow("0") << 0 << 2400 << "2400" << "N1";
        QTest::newRow("1") << 1 << 4800 << "4800" << "N2";
        QTest::newRow("2") << 2 << 9600 << "9600" << "E1";
        QTest::newRow("3") << 3 << 19200 << "19200" << "O1";
        QTest::newRow("4") << 4 << 38400 << "38400" << "";
        QTest::newRow("5") << 5 << 0 << "" << "";
        QTest::newRow("-1") << -1 << 0 << "" << "";
    }
    void LineSettingTexts()
    {
        QFETCH(int, Index);
        QTEST(CommSettings::BitsPerSecond(Index), "Bits");
        QTEST(CommSettings::BaudRateString(Index), "BaudText");
        QTEST(CommSettings::ParityStopString(Index), "ParityStopText");
    }

    // The cycle time shortens with speed: 1500 ms at index 0, 500 at 2 and 200 at 4; indices
    // outside the table, above or below, give 200.
    void CycleTimeFor()
    {
        QCOMPARE(CommSettings::CycleTimeFor(0), 1500);
        QCOMPARE(CommSettings::CycleTimeFor(2), 500);
        QCOMPARE(CommSettings::CycleTimeFor(4), 200);
        QCOMPARE(CommSettings::CycleTimeFor(9), 200);
        QCOMPARE(CommSettings::CycleTimeFor(-3), 200);
    }

    // Codes without a description, such as 8, 9, 16 and -1, give an empty string.
    void MbaxpErrorDesc_data()
    {
        QTest::addColumn<int>("Code");
        QTest::addColumn<QString>("Text");
        QTest::newRow("0") << 0 << "No Error";
        QTest::newRow("3") << 3 << "Slave Device Failure";
        QTest::newRow("7") << 7 << "Memory Parity Error";
        QTest::newRow("8") << 8 << "";
        QTest::newRow("9") << 9 << "";
        QTest::newRow("10") << 10 << "Timeout";
        QTest::newRow("11") << 11 << "CRC Error";
        QTest::newRow("12") << 12 << "Not the expected response received";
        QTest::newRow("13") << 13 << "Expected amount of bytes not received";
        QTest::newRow("16") << 16 << "";
        QTest::newRow("23") << 23 << "Data Not initialized";
        QTest::newRow("29") << 29 << "";
        QTest::newRow("31") << 31 << "TCP/IP Conection failed";
        QTest::newRow("39") << 39 << "";
        QTest::newRow("47") << 47
                            << "The com port could not be opened.  The port does not exist or is in use by another application.";
        QTest::newRow("48") << 48 << "Connection already open";
        QTest::newRow("49") << 49 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void MbaxpErrorDesc()
    {
        QFETCH(int, Code);
        QTEST(CommSettings::MbaxpErrorDesc(Code), "Text");
    }
};

QTEST_GUILESS_MAIN(TestCommSettings)
#include "tst_CommSettings.moc"
