/*
 * Table-driven checks of TransmitDelay. Calculate turns a delays text and a ranges text into a
 * label in milliseconds and a high and a low 16-bit word, or into no result. The two Format
 * functions redisplay typed sums. With ranges 0 the expected values put a fixed 3536 on top of the
 * delays, so delays of -3536 give a zero total. The two words split the total at 65536: 70000
 * delays give 73536, which is high 1 and low 8000. Negatives, empty or non-numeric text, exponents
 * and totals past 4294967295 all give no result.
 */
#include "TransmitDelay.h"

#include <QtTest>

class tst_TransmitDelay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Calculate_data();
    void Calculate();
    void Reformat_data();
    void Reformat();
};

void tst_TransmitDelay::Calculate_data()
{
    QTest::addColumn<QString>("delays");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("label"); // empty: no result
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("low");
    QTest::newRow("defaults") << "0" << "0.00" << "3.54 ms" << "0" << "3536";
    QTest::newRow("ranges 42") << "0" << "42.00" << "9.74 ms" << "0" << "9736";
    QTest::newRow("1000 and 60") << "1000" << "60.00" << "13.39 ms" << "0" << "13393";
    QTest::newRow("70000") << "70000" << "0.00" << "73.54 ms" << "1" << "8000";
    QTest::newRow("62000") << "62000" << "0.00" << "65.54 ms" << "1" << "0";
    QTest::newRow("65535") << "61999" << "0" << "65.54 ms" << "0" << "65535";
    QTest::newRow("65536") << "62000" << "0" << "65.54 ms" << "1" << "0";
    // A total ending in exactly one half: High takes the even side, Low the half
    // away from zero, but never a step past the end of its word.
    QTest::newRow("65535.5") << "61999.5" << "0" << "65.54 ms" << "1" << "0";
    QTest::newRow("65536.5") << "62000.5" << "0" << "65.54 ms" << "1" << "1";
    // 4294963759 + 3536 = 4294967295, the largest 32-bit total, so both words come out full at
    // 65535.
    QTest::newRow("largest") << "4294963759" << "0" << "4294967.30 ms" << "65535" << "65535";
    QTest::newRow("one beyond") << "4294963760" << "0" << "" << "" << "";
    QTest::newRow("zero total") << "-3536" << "0" << "0.00 ms" << "0" << "0";
    QTest::newRow("negative total") << "-3537" << "0" << "" << "" << "";
    QTest::newRow("negative ranges") << "0" << "-30" << "" << "" << "";
    QTest::newRow("empty ranges") << "0" << "" << "" << "" << "";
    QTest::newRow("letters") << "12a" << "0" << "" << "" << "";
    QTest::newRow("exponent") << "1e3" << "0" << "" << "" << "";
    QTest::newRow("blanks around") << " 1000 " << " 60 " << "13.39 ms" << "0" << "13393";
    // Four hundred nines must give no result rather than some overflowed value.
    QTest::newRow("huge digits") << QString(400, QLatin1Char('9')) << "0" << "" << "" << "";
}

void tst_TransmitDelay::Calculate()
{
    QFETCH(QString, delays);
    QFETCH(QString, ranges);
    QFETCH(QString, label);
    QFETCH(QString, high);
    QFETCH(QString, low);
    const auto result = TransmitDelay::Calculate(delays, ranges);
    // An empty expected label marks a row where Calculate must give no result; the high and low
    // columns are then unused.
    if (label.isEmpty()) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->DelayText, label);
    QCOMPARE(result->High, high);
    QCOMPARE(result->Low, low);
}

void tst_TransmitDelay::Reformat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delays");
    QTest::addColumn<QString>("ranges");
    // Delay sums round to whole numbers and range sums to two decimals, with halves away from
    // zero. Text that is not a number comes back unchanged.
    QTest::newRow("fraction") << "12.6" << "13" << "12.60";
    QTest::newRow("half") << "2.5" << "3" << "2.50";
    QTest::newRow("three decimals") << "1.005" << "1" << "1.01";
    QTest::newRow("leading point") << ".5" << "1" << "0.50";
    QTest::newRow("not a number") << "abc" << "abc" << "abc";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_TransmitDelay::Reformat()
{
    QFETCH(QString, text);
    QFETCH(QString, delays);
    QFETCH(QString, ranges);
    QCOMPARE(TransmitDelay::FormatSumOfDelays(text), delays);
    QCOMPARE(TransmitDelay::FormatSumOfRanges(text), ranges);
}

QTEST_MAIN(tst_TransmitDelay)
#include "tst_TransmitDelay.moc"
