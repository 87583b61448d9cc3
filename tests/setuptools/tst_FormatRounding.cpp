// Every place that formats a number for display ("0", "0.00", "##0.00") rounds
// the value's decimal form at 15 significant digits with halves away from zero.
#include "Child.h"
#include "DistanceTab.h"
#include "FormEdit.h"
#include "ModelFixture.h"
#include "SetupFixture.h"
#include "TransmitDelay.h"
#include "UnitParams.h"
#include "WizardRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

namespace {

// The Distance tab's large label for a reading of parameter 32 with three decimals.
QString LargeLength(qint32 Raw)
{
    // The SQL gives the row three decimal places and the raw value. A raw 12345 must then read
    // 12.345, shown as 12.35 after rounding the half away from zero.
    ModelFixture::LoadedModel m(ModelFixture::PresetsSql(
        91, QStringLiteral("UPDATE \"Parameters\" SET \"DecimalPlaces\" = 3, \"Value\" = %1 WHERE rowid = 33;")
                .arg(Raw)));
    DistanceTab tab(*m.Halvo);
    tab.Refresh();
    return Child<QLabel>(&tab, "LabelLargeLength")->text();
}

// The value entry dialog's volt box after volts are typed and the box is left.
QString TypedVolts(const QString& Typed)
{
    SetupFixture f;
    FormEdit w(f.Halvo, [](int, const QString&) { return true; });
    w.Load(40, QStringLiteral("0"));
    // Focus moves and the Tab below only work in an active window. A failed wait returns a marker
    // text, so the row fails with a readable value instead of typing into nothing.
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return QStringLiteral("<not active>");
    // Choosing the second data-type option is expected to move the focus into the second volt box,
    // which is checked before typing.
    QTest::mouseClick(Child<QRadioButton>(&w, "OptionDataType", 1), Qt::LeftButton);
    QLineEdit* volts = Child<QLineEdit>(&w, "TextDataVal", 1);
    if (!QTest::qWaitFor([volts] { return volts->hasFocus(); }))
        return QStringLiteral("<no focus>");
    volts->setText(Typed);
    // Tab leaves the box, so the text read back is the one the dialog formatted when the focus
    // left.
    QTest::keyClick(volts, Qt::Key_Tab);
    return volts->text();
}

// The wizard's parameter 28 from a core distance recording, core and max diameter.
QString NearDistanceWritten(const QString& ToCore, const QString& Core, const QString& Max)
{
    SetupFixture f(false);
    WizardRules::Entries entered;
    entered.HalvoMode = WizardRules::ModeDiameter;
    entered.DriveMode = WizardRules::DriveTorque;
    // The distance to max goes through the same rounding helper the wizard label uses. For 30.00,
    // 3.00 and 20.03 the plan therefore sees 21.49, not the unrounded 21.485.
    entered.Graphic = {Core, Max, ToCore, WizardRules::DistanceToMax(ToCore, Core, Max)};
    const auto values = WizardRules::PlanFinish(f.Halvo, entered);
    // An empty text, returned when no plan results, never matches an expected number, so that case
    // fails the row.
    return values ? QString::number(values->Near) : QString();
}

} // namespace

class tst_FormatRounding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Sites_data();
    void Sites();
};

// Each row names a display site, its inputs in the order that site's branch in Sites reads them,
// and the exact text expected.
void tst_FormatRounding::Sites_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("shown");
    // Calculator: Format(total / 1000, "0.00"), Format(Low, "0"), and the sum boxes.
    QTest::newRow("delay label 3.545") << "LabelActualDelay" << QStringList{"9", "0.00"} << "3.55 ms";
    // With ranges 0, delays of -3531 leave a total of 5 above the zero point of -3536. So 5 / 1000
    // = 0.005 must round up to 0.01.
    QTest::newRow("delay label 0.005") << "LabelActualDelay" << QStringList{"-3531", "0"} << "0.01 ms";
    QTest::newRow("delay label defaults") << "LabelActualDelay" << QStringList{"0", "0.00"} << "3.54 ms";
    QTest::newRow("low word half") << "TextTransmitDelayLow" << QStringList{"0.5", "0"} << "3537";
    // High took 65536 (halves to even): the low word's -0.5 must not become -1.
    QTest::newRow("low word below its end") << "TextTransmitDelayLow" << QStringList{"61999.5", "0"} << "0";
    QTest::newRow("delay sum half") << "TextSumOfDelays" << QStringList{"2.5"} << "3";
    QTest::newRow("delay sum negative half") << "TextSumOfDelays" << QStringList{"-2.5"} << "-3";
    // The .5 sits in the 16th significant digit, so rounding to 15 digits already carries it: the
    // value becomes 123456789012346.
    QTest::newRow("delay sum 16 digits") << "TextSumOfDelays" << QStringList{"123456789012345.5"}
                                         << "123456789012346";
    // Only 15 digits survive: 123456789012345 followed by a 6 rounds to ...346, and the last two
    // places become zeros.
    QTest::newRow("delay sum 17 digits") << "TextSumOfDelays" << QStringList{"12345678901234567"}
                                         << "12345678901234600";
    QTest::newRow("range sum half") << "TextSumOfRanges" << QStringList{"0.125"} << "0.13";
    // 1.005 has no exact double and is stored slightly below it. Its 15-digit decimal form is
    // still 1.005, so the half goes away from zero to 1.01.
    QTest::newRow("range sum 1.005") << "TextSumOfRanges" << QStringList{"1.005"} << "1.01";
    // Cut to 15 significant digits, the text becomes 0.125000000000000, an exact half that then
    // rounds to 0.13.
    QTest::newRow("range sum 15 digits") << "TextSumOfRanges" << QStringList{"0.1249999999999999999"} << "0.13";
    // Wizard: "##0.00" of the entry boxes, the live reading and the distance to max.
    QTest::newRow("wizard box half") << "TextVoltageOutput" << QStringList{"2.345"} << "2.35";
    QTest::newRow("wizard box point") << "TextVoltageOutput" << QStringList{".5"} << "0.50";
    QTest::newRow("wizard reading half") << "LabelActualDistance" << QStringList{"12345", "3"} << "12.35";
    // The expected values follow ToCore - (Max - Core) / 2. Here 30.00 - (20.03 - 3.00) / 2 =
    // 21.485, which shows as 21.49.
    QTest::newRow("distance to max 21.485") << "LabelDistToMax" << QStringList{"30.00", "3.00", "20.03"} << "21.49";
    QTest::newRow("distance to max 21.50") << "LabelDistToMax" << QStringList{"30.00", "3.00", "20.00"} << "21.50";
    // Parameter 28 carries the rounded 21.49 in hundredths, not the 21.485 behind it.
    QTest::newRow("parameter 28 from 21.485") << "Parameter28" << QStringList{"30.00", "3.00", "20.03"} << "2149";
    // Main window: the Distance tab's "##0.00" and the value entry dialog's "0.00".
    QTest::newRow("large length half") << "LabelLargeLength" << QStringList{"12345"} << "12.35";
    QTest::newRow("typed volts 1.005") << "TextDataVal" << QStringList{"1.005"} << "1.01";
}

void tst_FormatRounding::Sites()
{
    QFETCH(QString, site);
    QFETCH(QStringList, inputs);
    QFETCH(QString, shown);
    QString actual;
    if (site == QLatin1String("LabelActualDelay") || site == QLatin1String("TextTransmitDelayLow")) {
        const auto result = TransmitDelay::Calculate(inputs[0], inputs[1]);
        QVERIFY(result);
        actual = site == QLatin1String("LabelActualDelay") ? result->DelayText : result->Low;
    } else if (site == QLatin1String("TextSumOfDelays")) {
        actual = TransmitDelay::FormatSumOfDelays(inputs[0]);
    } else if (site == QLatin1String("TextSumOfRanges")) {
        actual = TransmitDelay::FormatSumOfRanges(inputs[0]);
    } else if (site == QLatin1String("TextVoltageOutput")) {
        actual = WizardRules::FormatEntry(inputs[0]);
    } else if (site == QLatin1String("LabelActualDistance")) {
        actual = WizardRules::ReadingText(inputs[0].toInt(), inputs[1].toInt());
    } else if (site == QLatin1String("LabelDistToMax")) {
        actual = WizardRules::DistanceToMax(inputs[0], inputs[1], inputs[2]);
    } else if (site == QLatin1String("Parameter28")) {
        actual = NearDistanceWritten(inputs[0], inputs[1], inputs[2]);
    } else if (site == QLatin1String("LabelLargeLength")) {
        actual = LargeLength(inputs[0].toInt());
    } else if (site == QLatin1String("TextDataVal")) {
        actual = TypedVolts(inputs[0]);
    } else {
        // An unknown site name fails the row, so a mistyped name in the data cannot pass by
        // comparing an empty text.
        QFAIL("no such site");
    }
    QCOMPARE(actual, shown);
}

QTEST_MAIN(tst_FormatRounding)
#include "tst_FormatRounding.moc"
