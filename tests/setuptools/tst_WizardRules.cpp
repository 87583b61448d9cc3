/*
 * Checks the WizardRules functions without any window. They cover page order for each mode, the
 * message each page check returns, the distance-to-max and torque far-voltage arithmetic, and the
 * range writes made through the fixture model. ValidateStep takes an Entries value and returns an
 * empty text when the page passes. Each row therefore builds its Entries by changing a few fields
 * of a base set. Only RangeRuleThroughModel needs a SetupFixture: it sets far and near in the
 * model, then compares the parameter writes that SetRangesFromNearFar sends.
 */
#include "SetupFixture.h"
#include "UnitParams.h"
#include "WizardRules.h"

#include <QtTest>

using Entries = WizardRules::Entries;

class tst_WizardRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Paths_data();
    void Paths();
    void PageChecks_data();
    void PageChecks();
    void DistanceToMax_data();
    void DistanceToMax();
    void TorqueFarVoltage_data();
    void TorqueFarVoltage();
    void RangeRuleThroughModel_data();
    void RangeRuleThroughModel();
};

namespace {

// Every field other than the mode keeps its default, and that mode is all the path functions get
// to see.
Entries Mode(int HalvoMode)
{
    Entries e;
    e.HalvoMode = HalvoMode;
    return e;
}

// A diameter-mode entry set that passes every page.
Entries CompleteDiameter()
{
    // The base set passes every page: a core recording is present, and its distance to max of
    // 16.50 clears the 6.00 limit checked on page 5.
    Entries e = Mode(WizardRules::ModeDiameter);
    e.CoreDia = QStringLiteral("3.00");
    e.MaxDia = QStringLiteral("30.00");
    e.Recorded[WizardRules::RecordCore] = 3000;
    e.DistToMax = QStringLiteral("16.50");
    e.DriveMode = WizardRules::DriveTorque;
    return e;
}

} // namespace

void tst_WizardRules::Paths_data()
{
    QTest::addColumn<int>("halvoMode");
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<QList<int>>("backward");
    // Distance mode goes 0, 1, 2, 3 and then straight to 7; diameter mode goes 0, 1, 4, 5, 6, 7.
    // Back retraces the same pages in reverse.
    QTest::newRow("distance") << WizardRules::ModeDistance << QList<int>{0, 1, 2, 3, 7} << QList<int>{7, 3, 2, 1, 0};
    QTest::newRow("diameter") << WizardRules::ModeDiameter << QList<int>{0, 1, 4, 5, 6, 7}
                              << QList<int>{7, 6, 5, 4, 1, 0};
}

void tst_WizardRules::Paths()
{
    QFETCH(int, halvoMode);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, backward);
    const Entries e = Mode(halvoMode);
    for (int i = 0; i + 1 < forward.size(); ++i)
        QCOMPARE(WizardRules::NextStep(forward[i], e), forward[i + 1]);
    for (int i = 0; i + 1 < backward.size(); ++i)
        QCOMPARE(WizardRules::BackStep(backward[i], e), backward[i + 1]);
    // forward[2] is page 2 in distance mode and page 4 in diameter mode, a middle page where Back
    // and Next are enabled but Finish is not.
    const auto first = WizardRules::NavButtonStates(0);
    QVERIFY(!first.Back && first.Next && !first.Finish);
    const auto last = WizardRules::NavButtonStates(7);
    QVERIFY(last.Back && !last.Next && last.Finish);
    const auto middle = WizardRules::NavButtonStates(forward[2]);
    QVERIFY(middle.Back && middle.Next && !middle.Finish);
}

void tst_WizardRules::PageChecks_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("message");

    const QString record = QStringLiteral("You must click the Record button to proceed.");
    // far is changed step by step, and each row takes a copy of its state at that point. The order
    // of the following lines therefore decides what every row tests.
    Entries far = Mode(WizardRules::ModeDistance);
    QTest::newRow("no mode") << 1 << Entries{} << QStringLiteral("Please select a mode.");
    QTest::newRow("far not recorded") << 2 << far << record;
    far.Recorded[WizardRules::RecordFar] = 3050;
    QTest::newRow("far no voltage") << 2 << far << QStringLiteral("Please enter an output voltage value.");
    far.VoltageOutput[WizardRules::RecordFar] = QStringLiteral("5.00");
    QTest::newRow("far complete") << 2 << far << QString();
    QTest::newRow("near not recorded") << 3 << far << record;
    far.Recorded[WizardRules::RecordNear] = 1000;
    QTest::newRow("near no voltage") << 3 << far << QStringLiteral("Please enter an output voltage value.");
    far.VoltageOutput[WizardRules::RecordNear] = QStringLiteral("0.00");
    // Near may be below or equal to far: near values of 1000 and 3050 pass against a far of 3050,
    // while 3051 is refused.
    QTest::newRow("near below far") << 3 << far << QString();
    far.Recorded[WizardRules::RecordNear] = 3050;
    QTest::newRow("near equal to far") << 3 << far << QString();
    far.Recorded[WizardRules::RecordNear] = 3051;
    QTest::newRow("near above far") << 3 << far
                                    << QStringLiteral("The Near Distance must be less than the Far Distance.");

    Entries diameters = CompleteDiameter();
    diameters.CoreDia.clear();
    QTest::newRow("no core") << 4 << diameters << QStringLiteral("Please enter a value for Core Diameter.");
    diameters = CompleteDiameter();
    diameters.MaxDia.clear();
    QTest::newRow("no max") << 4 << diameters << QStringLiteral("Please enter a value for Max Diameter.");
    const QString greater = QStringLiteral("The 'Max Diameter' must be greater than the 'Core Diameter'.");
    diameters = CompleteDiameter();
    // Equal diameters are refused just like a core above max; only a max strictly greater than the
    // core passes.
    diameters.CoreDia = diameters.MaxDia = QStringLiteral("10.00");
    QTest::newRow("equal diameters") << 4 << diameters << greater;
    diameters.CoreDia = QStringLiteral("10.01");
    QTest::newRow("core above max") << 4 << diameters << greater;
    diameters.CoreDia = QStringLiteral("9.99");
    QTest::newRow("max just above core") << 4 << diameters << QString();
    // Compared as numbers, not as texts.
    diameters.CoreDia = QStringLiteral("9.00");
    diameters.MaxDia = QStringLiteral("10.00");
    // As texts, "9.00" sorts after "10.00", so a text comparison would wrongly refuse this pair.
    QTest::newRow("numeric compare") << 4 << diameters << QString();

    const QString toMax = QStringLiteral("The 'Distance To Max' reading must be greater than or equal to 6.00 Inches. "
                                         "Please decrease the 'Max Dia' setting or move HalvorantPro farther from core.");
    Entries core = CompleteDiameter();
    core.Recorded[WizardRules::RecordCore].reset();
    QTest::newRow("core not recorded") << 5 << core << record;
    core = CompleteDiameter();
    core.DistToMax = QStringLiteral("6.00");
    // The 6.00 limit is inclusive: 6.00 passes, while 5.99 and any negative distance get the same
    // refusal.
    QTest::newRow("to max 6.00") << 5 << core << QString();
    core.DistToMax = QStringLiteral("5.99");
    QTest::newRow("to max 5.99") << 5 << core << toMax;
    core.DistToMax = QStringLiteral("-2.00");
    QTest::newRow("to max negative") << 5 << core << toMax;

    Entries drive = CompleteDiameter();
    // A drive mode of -1 means no option is selected.
    drive.DriveMode = -1;
    QTest::newRow("no drive") << 6 << drive << QStringLiteral("Please select the drive mode.");
    // Pages 0 and 7 have no check, so even empty entries pass them.
    QTest::newRow("first page") << 0 << Entries{} << QString();
    QTest::newRow("last page") << 7 << Entries{} << QString();
}

void tst_WizardRules::PageChecks()
{
    QFETCH(int, step);
    QFETCH(Entries, entries);
    QFETCH(QString, message);
    QCOMPARE(WizardRules::ValidateStep(step, entries), message);
}

void tst_WizardRules::DistanceToMax_data()
{
    QTest::addColumn<QString>("toCore");
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("toMax");
    // The expected values follow ToCore - (Max - Core) / 2. For example, 30.00 - (20.00 - 3.00) /
    // 2 = 21.50, and 19.50 - (30.00 - 3.00) / 2 = 6.00.
    QTest::newRow("example") << "30.00" << "3.00" << "20.00" << "21.50";
    QTest::newRow("exactly 6") << "19.50" << "3.00" << "30.00" << "6.00";
    QTest::newRow("just below 6") << "19.49" << "3.00" << "30.00" << "5.99";
    // Half a hundredth from the odd diameters goes away from zero.
    QTest::newRow("half from the core") << "10.00" << "1.01" << "2.00" << "9.51";
    QTest::newRow("half from the max") << "10.00" << "1.02" << "2.01" << "9.51";
    // 1.00 - 9.495 = -8.495 rounds away from zero to -8.50, and the negative result is still
    // formatted.
    QTest::newRow("negative half") << "1.00" << "1.01" << "20.00" << "-8.50";
    QTest::newRow("below the sensor") << "1.00" << "1.00" << "20.00" << "-8.50";
    // A reading shown as ---.-- is no number, so the result is an empty text.
    QTest::newRow("no reading") << "---.--" << "1.00" << "20.00" << "";
}

void tst_WizardRules::DistanceToMax()
{
    QFETCH(QString, toCore);
    QFETCH(QString, core);
    QFETCH(QString, max);
    QFETCH(QString, toMax);
    QCOMPARE(WizardRules::DistanceToMax(toCore, core, max), toMax);
}

void tst_WizardRules::TorqueFarVoltage_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("max");
    QTest::addColumn<int>("voltage");
    // The expected voltage is Core / Max x 1000, rounded to a whole number with halves to even,
    // unlike the display rounding. For example, 3 / 30 gives 100, 2 / 3 gives 666.67 and so 667,
    // and 199.99 / 200 gives 999.95 and so 1000.
    QTest::newRow("example") << "3.00" << "30.00" << 100;
    QTest::newRow("third") << "1.00" << "3.00" << 333;
    QTest::newRow("two thirds") << "2.00" << "3.00" << 667;
    QTest::newRow("half up to even") << "0.01" << "80.00" << 0;   // 0.125 -> 0
    QTest::newRow("half down to even") << "0.03" << "20.00" << 2; // 1.5 -> 2
    QTest::newRow("exact half, even") << "0.05" << "20.00" << 2;  // 2.5 -> 2
    QTest::newRow("largest") << "199.99" << "200.00" << 1000;
}

void tst_WizardRules::TorqueFarVoltage()
{
    QFETCH(QString, core);
    QFETCH(QString, max);
    QFETCH(int, voltage);
    // Comparing optionals makes a missing result fail the row.
    QCOMPARE(WizardRules::TorqueFarVoltage(core, max), std::optional<qint32>(voltage));
}

void tst_WizardRules::RangeRuleThroughModel_data()
{
    QTest::addColumn<int>("far");
    QTest::addColumn<int>("near");
    QTest::addColumn<QStringList>("writes");
    const int pf = SetupFixture::PresetFar;
    const int pn = SetupFixture::PresetNear;
    // Parameter 25 gets far + 500 and parameter 24 gets near - 500, so 10000 gives 10500 and 5000
    // gives 4500.
    QTest::newRow("both inside") << 10000 << 5000 << QStringList{"25=10500", "24=4500"};
    QTest::newRow("far + 500 = preset far")
        << pf - 500 << pn + 500 << QStringList{QStringLiteral("25=%1").arg(pf), QStringLiteral("24=%1").arg(pn)};
    // One step further puts far + 500 past PresetFar and near - 500 below PresetNear. The preset
    // max and min range values are then written instead.
    QTest::newRow("one beyond") << pf - 499 << pn + 499
                                << QStringList{QStringLiteral("25=%1").arg(SetupFixture::PresetMaxRange),
                                               QStringLiteral("24=%1").arg(SetupFixture::PresetMinRange)};
}

void tst_WizardRules::RangeRuleThroughModel()
{
    QFETCH(int, far);
    QFETCH(int, near);
    QFETCH(QStringList, writes);
    SetupFixture f;
    QVERIFY(f.Loaded);
    f.Halvo.SetParamValue(UnitParams::ParamFarDistance, far);
    f.Halvo.SetParamValue(UnitParams::ParamNearDistance, near);
    // Clearing the recorded calls leaves Writes holding only what SetRangesFromNearFar sends.
    f.Conn.Calls.clear();
    WizardRules::SetRangesFromNearFar(f.Halvo);
    QCOMPARE(f.Writes(), writes);
}

QTEST_MAIN(tst_WizardRules)
#include "tst_WizardRules.moc"
