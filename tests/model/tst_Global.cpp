/*
 * Checks the Global text and number helpers and the UnitParams unit-code tests. Each _data slot
 * fills a table of rows, and its twin slot fetches one row and compares the helper's result. One
 * loaded model fixture is built in initTestCase and released in cleanupTestCase. The tag-based
 * rows take their formats and unit texts from that fixture's Halvo, so their results depend on its
 * presets. Together the rows pin down parsing, fixed-point scaling, rounding, unit suffixes,
 * interpolation and 16-bit register images.
 */
#include "Global.h"
#include "ModelFixture.h"
#include "UnitParams.h"

#include <QTest>

#include <limits>

class TestGlobal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixture is built once for the whole run, so every row shares the same model, and Halvo()
    // can only be used between this slot and cleanupTestCase.
    void initTestCase() { Model = std::make_unique<ModelFixture::LoadedModel>(); }
    void cleanupTestCase() { Model.reset(); }

    void NumericText_data();
    void NumericText();
    void RawToText_data();
    void RawToText();
    void FormatDecimalPlaces_data();
    void FormatDecimalPlaces();
    void RemoveDecimalPoint_data();
    void RemoveDecimalPoint();
    void TextToRaw_data();
    void TextToRaw();
    void StripUnitSuffix_data();
    void StripUnitSuffix();
    void ApplyUnitText_data();
    void ApplyUnitText();
    void Interpolate_data();
    void Interpolate();
    void RegisterImages_data();
    void RegisterImages();
    void RoundHalfEven_data();
    void RoundHalfEven();
    void UnitCodeClasses_data();
    void UnitCodeClasses();

private:
    std::unique_ptr<ModelFixture::LoadedModel> Model;
    // Supplies the parameter formats and unit texts for the tag-based rows; the tags named in the
    // _data comments are parameters of this fixture.
    const ClassHalvo& Halvo() const { return *Model->Halvo; }
};

void TestGlobal::NumericText_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Numeric");
    // Blanks around the number are ignored, and a lone leading or trailing point is allowed.
    // Leading zeros count as numeric, and so do digit strings beyond any integer range.
    const QStringList yes{"0", "12", "-12.5", "+3", " 7 ", "\t.5", "5.", "-.25", "0012.3400", "99999999999999999999"};
    // These are rejected: empty or blank text, a sign or point with no digit, doubled signs,
    // exponents, commas, grouped digits, symbols or units, hex, two points, a blank after the sign
    // and non-ASCII digits.
    const QStringList no{"", " ", ".", "-", "+-1", "1e3", "1,5", "1 000", "$5", "12V", "0x10", "1.2.3", "- 1", "١٢"};
    for (const QString& t : yes)
        QTest::newRow(qPrintable("yes " + t)) << t << true;
    for (const QString& t : no)
        QTest::newRow(qPrintable("no " + t)) << t << false;
}

void TestGlobal::NumericText()
{
    QFETCH(QString, Text);
    QFETCH(bool, Numeric);
    QCOMPARE(Global::IsNumericText(Text), Numeric);
}

void TestGlobal::RawToText_data()
{
    QTest::addColumn<int>("Value");
    QTest::addColumn<int>("Places");
    QTest::addColumn<QString>("Text");
    // Value is fixed-point with Places decimals, so -250 at 2 places gives -2.50, and 1 at 3
    // places is padded to 0.001.
    QTest::newRow("-250, 2") << -250 << 2 << "-2.50";
    QTest::newRow("1, 3") << 1 << 3 << "0.001";
    QTest::newRow("40000, 0") << 40000 << 0 << "40000";
    QTest::newRow("1250, 2") << 1250 << 2 << "12.50";
    QTest::newRow("5, 3") << 5 << 3 << "0.005";
    QTest::newRow("-5, 2") << -5 << 2 << "-0.05";
    QTest::newRow("0, 1") << 0 << 1 << "0.0";
    QTest::newRow("7, 0") << 7 << 0 << "7";
    // Places of 4 or -1 leave the value as a plain integer, the same as 0 places.
    QTest::newRow("7, 4") << 7 << 4 << "7";
    QTest::newRow("7, -1") << 7 << -1 << "7";
    QTest::newRow("-7, 0") << -7 << 0 << "-7";
    // The most negative int keeps every digit: 2147483648 split three places from the right, with
    // its sign, gives -2147483.648.
    QTest::newRow("int min, 3") << std::numeric_limits<int>::min() << 3 << "-2147483.648";
}

void TestGlobal::RawToText()
{
    QFETCH(int, Value);
    QFETCH(int, Places);
    QFETCH(QString, Text);
    QCOMPARE(Global::RawToText(Value, Places), Text);
}

void TestGlobal::FormatDecimalPlaces_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Places");
    QTest::addColumn<QString>("Formatted");
    // Rounding is half away from zero on the decimal text, so 12.345 gives 12.35 and -12.345 gives
    // -12.35, unlike RoundHalfEven below.
    QTest::newRow("12.345, 2") << "12.345" << 2 << "12.35";
    QTest::newRow("-12.345, 2") << "-12.345" << 2 << "-12.35";
    QTest::newRow("0.005, 2") << "0.005" << 2 << "0.01";
    QTest::newRow("12.5, 0") << "12.5" << 0 << "13";
    QTest::newRow("-0.5, 0") << "-0.5" << 0 << "-1";
    QTest::newRow("12.5, 2") << "12.5" << 2 << "12.50";
    QTest::newRow("3, 1") << "3" << 1 << "3.0";
    // Rounding up carries through every digit: 9.995 becomes 10.00 and gains an integer digit, and
    // a negative value that rounds to zero loses its sign.
    QTest::newRow("9.995, 2 carries") << "9.995" << 2 << "10.00";
    QTest::newRow("-0.004, 2 no negative zero") << "-0.004" << 2 << "0.00";
    // 4 places is taken as 0 places here: the blanks are trimmed, and .5 rounds up to 1. Text that
    // is not numeric gives an empty string.
    QTest::newRow(" .5 , 4 is an integer") << " .5 " << 4 << "1";
    QTest::newRow("not numeric") << "abc" << 2 << "";
}

void TestGlobal::FormatDecimalPlaces()
{
    QFETCH(QString, Text);
    QFETCH(int, Places);
    QFETCH(QString, Formatted);
    QCOMPARE(Global::FormatDecimalPlaces(Text, Places), Formatted);
}

void TestGlobal::RemoveDecimalPoint_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("HasValue");
    QTest::addColumn<int>("Value");
    // The point is dropped and the remaining digits are read as one integer, whatever the place
    // count, so 12.50 gives 1250 and -0.05 gives -5.
    QTest::newRow("12.50") << "12.50" << true << 1250;
    QTest::newRow("-0.05") << "-0.05" << true << -5;
    QTest::newRow("13") << "13" << true << 13;
    QTest::newRow("empty") << "" << false << 0;
    // The int limits are exact: 2147483647 fits, 2147483648 gives no value, and -2147483.648 reads
    // as the most negative int.
    QTest::newRow("2147483647") << "2147483647" << true << 2147483647;
    QTest::newRow("2147483648 overflows") << "2147483648" << false << 0;
    QTest::newRow("-2147483.648") << "-2147483.648" << true << std::numeric_limits<int>::min();
    // The point may stand anywhere, also past 255 characters.
    QTest::newRow("point at 300") << QString(300, '0') + "1.5" << true << 15;
}

void TestGlobal::RemoveDecimalPoint()
{
    QFETCH(QString, Text);
    QFETCH(bool, HasValue);
    QFETCH(int, Value);
    const auto raw = Global::RemoveDecimalPoint(Text);
    QCOMPARE(raw.has_value(), HasValue);
    if (HasValue)
        QCOMPARE(*raw, Value);
}

void TestGlobal::TextToRaw_data()
{
    // Tag 29: 2 decimals; 40: none; 49: 3 decimals.
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Tag");
    QTest::addColumn<bool>("HasValue");
    QTest::addColumn<int>("Raw");
    // The text is rounded half away from zero to the tag's places and then scaled, so 12.345
    // becomes 1234.5 and then 1235, while 0.004 becomes 0.4 and then 0.
    QTest::newRow("12.5, 2") << "12.5" << 29 << true << 1250;
    QTest::newRow("12.345, 2") << "12.345" << 29 << true << 1235;
    QTest::newRow("-12.345, 2") << "-12.345" << 29 << true << -1235;
    QTest::newRow("0.004, 2") << "0.004" << 29 << true << 0;
    // Ties move away from zero at both signs, so 2.5 gives 3 and -2.5 gives -3, where
    // RoundHalfEven would give 2 and -2.
    QTest::newRow("2.5, 0") << "2.5" << 40 << true << 3;
    QTest::newRow("-2.5, 0") << "-2.5" << 40 << true << -3;
    QTest::newRow("7, 3") << "7" << 49 << true << 7000;
    // Scaling can overflow int: 9999999 at 3 places is 9999999000, which is far above 2147483647.
    QTest::newRow("9999999, 3 overflows") << "9999999" << 49 << false << 0;
    QTest::newRow("2147483.6474, 3 rounds to max") << "2147483.6474" << 49 << true << 2147483647;
    // The limit is checked after rounding. 2147483647.4 rounds down to the maximum, but
    // 2147483647.5 rounds up to 2147483648 and fails.
    QTest::newRow("2147483.6475, 3 overflows") << "2147483.6475" << 49 << false << 0;
    QTest::newRow("many digits") << "123456789012345678901234567890" << 40 << false << 0;
    QTest::newRow("not numeric") << "12x" << 40 << false << 0;
    QTest::newRow("empty") << "" << 40 << false << 0;
}

void TestGlobal::TextToRaw()
{
    QFETCH(QString, Text);
    QFETCH(int, Tag);
    QFETCH(bool, HasValue);
    QFETCH(int, Raw);
    const auto raw = Global::TextToRaw(Halvo().FormatOf(Tag), Text);
    QCOMPARE(raw.has_value(), HasValue);
    if (HasValue)
        QCOMPARE(*raw, Raw);
}

void TestGlobal::StripUnitSuffix_data()
{
    // 29 inches ("), 45 volts (V), 46 "in", 39 enumeration, 40 plain.
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Tag");
    QTest::addColumn<QString>("Stripped");
    // One trailing character equal to the format's unit text is removed, with letter case ignored,
    // so 5v loses its v just as 5V does.
    QTest::newRow("inch sign") << "12.50\"" << 29 << "12.50";
    QTest::newRow("upper V") << "5V" << 45 << "5";
    QTest::newRow("lower v") << "5v" << 45 << "5";
    // A blank after the symbol keeps the symbol, because it is no longer the last character.
    QTest::newRow("V not last") << "5V " << 45 << "5V ";
    // A two-letter unit is not stripped, neither whole nor by its last letter.
    QTest::newRow("two-letter unit") << "5in" << 46 << "5in";
    QTest::newRow("two-letter unit, last letter") << "5n" << 46 << "5n";
    // Enumeration and plain formats leave the text unchanged, and the symbol on its own strips to
    // empty text.
    QTest::newRow("enumeration") << "2a" << 39 << "2a";
    QTest::newRow("plain") << "5V" << 40 << "5V";
    QTest::newRow("empty") << "" << 45 << "";
    QTest::newRow("only the symbol") << "V" << 45 << "";
}

void TestGlobal::StripUnitSuffix()
{
    QFETCH(QString, Text);
    QFETCH(int, Tag);
    QFETCH(QString, Stripped);
    QCOMPARE(Global::StripUnitSuffix(Halvo().FormatOf(Tag), Text), Stripped);
}

void TestGlobal::ApplyUnitText_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Unit");
    QTest::addColumn<int>("Max");
    QTest::addColumn<QString>("Shown");
    // Suffix codes append the unit text with no blank between number and unit.
    QTest::newRow("suffix, no blank") << "12.50" << 1 << 100 << "12.50\"";
    QTest::newRow("suffix code 12") << "1.0" << 12 << 100 << "1.0s";
    // Enumeration codes replace the number with the unit text at that index.
    QTest::newRow("enumeration") << "1" << 6 << 4 << "4800";
    // A value above Max is taken as Max, so 4 with Max 2 shows the text at index 2.
    QTest::newRow("enumeration above Max") << "4" << 6 << 2 << "9600";
    // Negative values show empty, and so do indexes that have no text, even within Max: 7 is under
    // Max 9 but has no text.
    QTest::newRow("enumeration negative") << "-1" << 6 << 4 << "";
    QTest::newRow("enumeration far negative") << "-2147483648" << 6 << 4 << "";
    QTest::newRow("enumeration beyond texts") << "7" << 6 << 9 << "";
    QTest::newRow("enumeration code 13") << "2" << 13 << 5 << "e2";
    // Plain codes show the number as given, even code 14, which has a text in the fixture.
    QTest::newRow("plain code 0") << "12" << 0 << 100 << "12";
    QTest::newRow("plain code 14 with a text") << "12" << 14 << 100 << "12";
}

void TestGlobal::ApplyUnitText()
{
    QFETCH(QString, Text);
    QFETCH(int, Unit);
    QFETCH(int, Max);
    QFETCH(QString, Shown);
    // The format is built here from the fixture's texts for Unit, so the code and Max can vary
    // apart from any real parameter.
    QCOMPARE(Global::ApplyUnitText(ParamFormat{0, Unit, Max, Halvo().UnitTexts(Unit)}, Text), Shown);
}

void TestGlobal::Interpolate_data()
{
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("X1");
    QTest::addColumn<double>("X2");
    QTest::addColumn<double>("Y1");
    QTest::addColumn<double>("Y2");
    QTest::addColumn<double>("Y");
    // This is a linear map clamped at the ends: 5 is halfway from 0 to 10, so it gives 4095 / 2 =
    // 2047.5, and X outside the span gives Y1 or Y2.
    QTest::newRow("middle") << 5.0 << 0.0 << 10.0 << 0.0 << 4095.0 << 2047.5;
    QTest::newRow("below") << -1.0 << 0.0 << 10.0 << 0.0 << 4095.0 << 0.0;
    QTest::newRow("above") << 12.0 << 0.0 << 10.0 << 0.0 << 4095.0 << 4095.0;
    // When X1 is not below X2 there is no slope: X up to X1 gives Y1 and anything above gives Y2.
    QTest::newRow("X1 above X2") << 5.0 << 10.0 << 0.0 << 1.0 << 2.0 << 1.0;
    QTest::newRow("X1 above X2, beyond") << 11.0 << 10.0 << 0.0 << 1.0 << 2.0 << 2.0;
    QTest::newRow("equal ends, at") << 3.0 << 3.0 << 3.0 << 1.0 << 2.0 << 1.0;
    QTest::newRow("equal ends, above") << 3.5 << 3.0 << 3.0 << 1.0 << 2.0 << 2.0;
    // Falling ends work as well: 2.5 is a quarter of the way from 0 to 10, so 100 drops by 25 to
    // 75.
    QTest::newRow("falling") << 2.5 << 0.0 << 10.0 << 100.0 << 0.0 << 75.0;
}

void TestGlobal::Interpolate()
{
    QFETCH(double, X);
    QFETCH(double, X1);
    QFETCH(double, X2);
    QFETCH(double, Y1);
    QFETCH(double, Y2);
    QFETCH(double, Y);
    QCOMPARE(Global::Interpolate(X, X1, X2, Y1, Y2), Y);
}

void TestGlobal::RegisterImages_data()
{
    QTest::addColumn<int>("Value");
    QTest::addColumn<int>("Image");
    QTest::addColumn<int>("Unsigned");
    // Each value from -32768 to 65535 has a 16-bit image. Values above 32767 wrap to negative, so
    // 65535 becomes -1, and UnsignedWord maps -1 back to 65535.
    QTest::newRow("65535") << 65535 << -1 << 65535;
    QTest::newRow("32768") << 32768 << -32768 << 32768;
    QTest::newRow("-1") << -1 << -1 << 65535;
    QTest::newRow("32767") << 32767 << 32767 << 32767;
    QTest::newRow("-32768") << -32768 << -32768 << 32768;
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestGlobal::RegisterImages()
{
    QFETCH(int, Value);
    QFETCH(int, Image);
    QFETCH(int, Unsigned);
    QVERIFY(Global::HasWordImage(Value));
    QCOMPARE(int(Global::SignedWord(Value)), Image);
    QCOMPARE(Global::UnsignedWord(qint16(Image)), Unsigned);
    // These are just outside the image range on each side, so they need more than 16 bits.
    QVERIFY(!Global::HasWordImage(65536));
    QVERIFY(!Global::HasWordImage(-32769));
}

void TestGlobal::RoundHalfEven_data()
{
    QTest::addColumn<double>("Value");
    QTest::addColumn<qint64>("Rounded");
    // Exact ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and 2549.5
    // gives 2550 because 2550 is even.
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("2549.5") << 2549.5 << qint64(2550);
    QTest::newRow("2.6") << 2.6 << qint64(3);
    // NaN gives 0, and values beyond the qint64 range saturate at its limits.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("-huge") << -1e300 << std::numeric_limits<qint64>::min();
}

void TestGlobal::RoundHalfEven()
{
    QFETCH(double, Value);
    QFETCH(qint64, Rounded);
    QCOMPARE(Global::RoundHalfEven(Value), Rounded);
}

// The display classes and the list's editor choice: a code the texts do not
// know shows as a plain number but is still edited with a drop-down.
void TestGlobal::UnitCodeClasses_data()
{
    QTest::addColumn<int>("Unit");
    QTest::addColumn<bool>("Suffix");
    QTest::addColumn<bool>("Enumeration");
    QTest::addColumn<bool>("DropDown");
    // Negative and unknown codes are neither suffix nor enumeration, yet they still get a
    // drop-down, while plain code 0 does not.
    QTest::newRow("negative") << -1 << false << false << true;
    QTest::newRow("plain 0") << 0 << false << false << false;
    // Among the known codes, only enumerations get a drop-down; suffix codes do not.
    QTest::newRow("suffix 1") << 1 << true << false << false;
    QTest::newRow("enumeration 2") << 2 << false << true << true;
    QTest::newRow("suffix 3") << 3 << true << false << false;
    QTest::newRow("suffix 4") << 4 << true << false << false;
    QTest::newRow("enumeration 5") << 5 << false << true << true;
    QTest::newRow("enumeration 11") << 11 << false << true << true;
    QTest::newRow("suffix 12") << 12 << true << false << false;
    QTest::newRow("enumeration 13") << 13 << false << true << true;
    QTest::newRow("unknown 14") << 14 << false << false << true;
}

void TestGlobal::UnitCodeClasses()
{
    QFETCH(int, Unit);
    QFETCH(bool, Suffix);
    QFETCH(bool, Enumeration);
    QFETCH(bool, DropDown);
    QCOMPARE(UnitParams::IsUnitSuffixCode(Unit), Suffix);
    QCOMPARE(UnitParams::IsUnitEnumerationCode(Unit), Enumeration);
    QCOMPARE(UnitParams::IsUnitDropDownCode(Unit), DropDown);
}

QTEST_MAIN(TestGlobal)
#include "tst_Global.moc"
