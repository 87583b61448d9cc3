// Lint of the shipped Presets.fil: the rules the rest of the program relies on.
#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "Global.h"
#include "SqliteFile.h"
#include "UnitParams.h"

#include <QTest>

#include <memory>

namespace {
// Every slot reads this one file from the directory that the build passes as VANTELO_BIN_DIR.
const QString PresetsPath = QStringLiteral(VANTELO_BIN_DIR "/Presets.fil");

enum class UnitClass { Plain, Suffix, Enumeration };

// Suffix is checked before enumeration. A code that is neither, including a negative or unknown
// code, counts as Plain, which follows the display rules rather than the drop-down choice.
UnitClass ClassOf(int Unit)
{
    if (UnitParams::IsUnitSuffixCode(Unit))
        return UnitClass::Suffix;
    return UnitParams::IsUnitEnumerationCode(Unit) ? UnitClass::Enumeration : UnitClass::Plain;
}
} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void Schema_data();
    void Schema();
    void CountAndUnits();
    void EveryParameter();
    void Names_data();
    void Names();
    void Roles_data();
    void Roles();
    void DistanceRules_data();
    void DistanceRules();

private:
    // Passed by reference to ClassHalvo. Because it is declared before Halvo, Halvo is destroyed
    // first.
    FakeConnection Connection;
    std::unique_ptr<ClassHalvo> Halvo;
};

void TestPresets::initTestCase()
{
    // The file is loaded once for every slot. If loading fails, the error text is printed and Qt
    // runs no further test functions.
    Halvo = std::make_unique<ClassHalvo>(Connection);
    QString error;
    QVERIFY2(Halvo->Class_Initialize(PresetsPath, &error), qPrintable(error));
}

void TestPresets::Schema_data()
{
    QTest::addColumn<QString>("Table");
    // Fields lists columns that must exist. Other columns may also exist, as long as their
    // declared type passes the check in Schema.
    QTest::addColumn<QStringList>("Fields");
    QTest::newRow("Parameters") << "Parameters"
                                << QStringList{"Min", "Max", "Preset", "Value", "ReadOnly", "Signed", "Name", "Units",
                                               "DecimalPlaces"};
    QTest::newRow("Units") << "Units" << QStringList{"UnitText0", "UnitText1", "UnitText2", "UnitText3", "UnitText4"};
}

// Only INTEGER and TEXT: any other declared type changes SQLite's conversions.
void TestPresets::Schema()
{
    QFETCH(QString, Table);
    QFETCH(QStringList, Fields);
    SqliteFile file(PresetsPath, SqliteFile::Mode::ReadOnly);
    QVERIFY(file.IsOpen());
    QStringList names;
    {
        SqliteFile::Statement info(file, QStringLiteral("PRAGMA table_info(\"%1\")").arg(Table));
        while (info.Next()) {
            names << info.Text(1);
            const QString type = info.Text(2);
            QVERIFY2(type == QStringLiteral("INTEGER") || type == QStringLiteral("TEXT"),
                     qPrintable(Table + "." + names.last() + " is " + type));
        }
        // An empty error text shows that the loop stopped because the rows ran out, not because
        // stepping failed.
        QCOMPARE(info.ErrorText(), QString());
    }
    for (const QString& field : Fields)
        QVERIFY2(names.contains(field), qPrintable(field));
}

void TestPresets::CountAndUnits()
{
    // At least 91 rows are required, so every tag up to 90 used below exists. Parameter 12 must
    // hold that count as both its preset and its value.
    QVERIFY(Halvo->ParamCount() >= 91);
    QCOMPARE(Halvo->ParamValue(12), Halvo->ParamCount());
    QCOMPARE(Halvo->ParamPreset(12), Halvo->ParamCount());
    {
        SqliteFile file(PresetsPath, SqliteFile::Mode::ReadOnly);
        // Counting the rows directly in SQL shows that ClassHalvo loaded every row of the table.
        SqliteFile::Statement rows(file, QStringLiteral("SELECT COUNT(*) FROM \"Parameters\""));
        QVERIFY2(rows.Next(), qPrintable(rows.ErrorText()));
        QCOMPARE(rows.Integer(0), qint64(Halvo->ParamCount()));
    }
    QVERIFY(Halvo->UnitRows() > 10);
    // The user-units code needs a text for value 0.
    QVERIFY(!Halvo->ParamLookUp(UnitParams::UnitCodeUserUnits, 0).isEmpty());
}

void TestPresets::EveryParameter()
{
    for (int p = 0; p < Halvo->ParamCount(); ++p) {
        // Each failure is named by its index and parameter name, because one slot covers every
        // row.
        const QString where = QStringLiteral("parameter %1 (%2)").arg(p).arg(Halvo->ParamName(p));
        const qint32 low = Halvo->ParamMin(p);
        const qint32 high = Halvo->ParamMax(p);
        const int unit = Halvo->ParamUnits(p);
        QVERIFY2(!Halvo->ParamName(p).isEmpty() && Halvo->ParamName(p).size() <= 40, qPrintable(where));
        QVERIFY2(low <= high, qPrintable(where));
        for (qint32 v : {Halvo->ParamPreset(p), Halvo->ParamValue(p)})
            QVERIFY2(v >= low && v <= high, qPrintable(where + " preset or value outside its limits"));
        // Limits inside the register's range, so every valid value has its image.
        if (Halvo->ParamSigned(p))
            QVERIFY2(low >= -32768 && high <= 32767, qPrintable(where));
        else
            QVERIFY2(low >= 0 && high <= 65535, qPrintable(where));
        // Places must be 0 to 3; tst_Global shows RawToText printing other counts as plain
        // integers.
        QVERIFY2(Halvo->ParamDecimalPlaces(p) >= 0 && Halvo->ParamDecimalPlaces(p) <= 3, qPrintable(where));

        switch (ClassOf(unit)) {
        case UnitClass::Enumeration:
            // Enumerations start at 0, have no decimals and have a Max of at most 5. Each value in
            // the range needs a text, so ApplyUnitText has a word for every valid value.
            QVERIFY2(low == 0 && high <= 5 && Halvo->ParamDecimalPlaces(p) == 0, qPrintable(where));
            for (qint32 v = low; v <= high; ++v)
                QVERIFY2(!Halvo->ParamLookUp(unit, v).isEmpty(), qPrintable(where + " has a value without a text"));
            break;
        case UnitClass::Suffix:
            if (!Halvo->ParamReadOnly(p))
                QVERIFY2(Halvo->ParamLookUp(unit, 0).size() == 1, qPrintable(where + " needs a one-character unit"));
            break;
        case UnitClass::Plain:
            break;
        }

        // What an editable parameter shows can be typed back unchanged.
        if (!Halvo->ParamReadOnly(p) && ClassOf(unit) != UnitClass::Enumeration) {
            // Round trip for the limits and the preset: the text from FormatRaw, with its suffix
            // stripped, must read back to the same raw value. For example, 12.50" becomes 12.50
            // and then 1250 at 2 places.
            for (qint32 v : {low, high, Halvo->ParamPreset(p)}) {
                const QString shown = Halvo->FormatRaw(v, p);
                const auto typed = Global::TextToRaw(Halvo->FormatOf(p), Global::StripUnitSuffix(Halvo->FormatOf(p), shown));
                QVERIFY2(typed && *typed == v, qPrintable(where + " shows " + shown));
            }
        }
    }
}

// Each parameter the program names is the presets' row of that name.
void TestPresets::Names_data()
{
    QTest::addColumn<int>("Tag");
    QTest::addColumn<QString>("Name");
    using namespace UnitParams;
    // Pairs each UnitParams tag with the exact name the presets must give it. The relay entries
    // assume that the four on and off tags follow ParamRelay1On in order.
    const std::pair<int, const char*> names[] = {
        {ParamSaveChanges, "Save Changes"},
        {ParamCommand, "Command"},
        {ParamProcessorId, "Processor ID"},
        {ParamProcessorRevision, "Processor Revision"},
        {ParamFirmwareVersion, "Firmware Version"},
        {ParamBootVersion, "Boot Version"},
        {ParamPcbRevision, "PCB Revision"},
        {ParamParameterCount, "Parameter Count"},
        {ParamTeachInput, "Teach Input"},
        {ParamExtClkIn, "Ext Clk In"},
        {ParamClockSource, "Clock Source"},
        {ParamTransmitDelayLow, "Transmit Delay Low"},
        {ParamTransmitDelayHigh, "Transmit Delay High"},
        {ParamClockOutTest, "Clock Out Test"},
        {ParamMinRange, "Min Range"},
        {ParamMaxRange, "Max Range"},
        {ParamNearDistance, "Near Distance"},
        {ParamFarDistance, "Far Distance"},
        {ParamActualDistance, "Actual Distance"},
        {ParamCoreDiameter, "Core Diameter"},
        {ParamMaxDiameter, "Max Diameter"},
        {ParamNearVoltage, "Near Voltage"},
        {ParamFarVoltage, "Far Voltage"},
        {ParamEchoStatus, "Echo Status"},
        {ParamMode, "Operating Mode"},
        {ParamManualOutput, "Manual Output"},
        {ParamOutputVoltage, "Output Voltage"},
        {ParamInputVoltage, "Analog Input Voltage"},
        {ParamRelay1Test, "Relay 1 Test"},
        {ParamRelay1On, "Relay 1 On"},
        {ParamRelay1On + 1, "Relay 2 On"},
        {ParamRelay1On + 2, "Relay 1 Off"},
        {ParamRelay1On + 3, "Relay 2 Off"},
        {ParamRelay1State, "Relay 1 State"},
        {ParamModbusAddress, "Modbus Address"},
        {ParamBaudRate, "Baud Rate"},
        {ParamParityStopBits, "Parity/Stop Bits"},
        {ParamAddressingMode, "Addressing Mode"},
        {ParamUnitIdentification, "Unit Identification"},
        {ParamFirstOutputCal, "Output Cal 1 V"},
        {ParamLastOutputCal, "Output Cal 10 V"},
    };
    // Rows are named by tag number, so a failure shows which tag has the wrong name.
    for (const auto& [tag, name] : names)
        QTest::addRow("%d", tag) << tag << QString::fromLatin1(name);
}

void TestPresets::Names()
{
    QFETCH(int, Tag);
    QFETCH(QString, Name);
    QCOMPARE(Halvo->ParamName(Tag), Name);
}

void TestPresets::Roles_data()
{
    // Each row groups tags that share one role: the expected decimal places (-1 leaves them
    // unchecked) and whether the parameter is editable, which is compared against ReadOnly.
    QTest::addColumn<QList<int>>("Tags");
    QTest::addColumn<int>("Places");
    QTest::addColumn<bool>("Editable");

    // Distances, diameters, thresholds and the two voltages: two decimals.
    QTest::newRow("range and distances") << QList<int>{24, 25, 28, 29, 33, 34, 56, 57, 58, 59} << 2 << true;
    QTest::newRow("voltages") << QList<int>{36, 37} << 2 << true;
    QTest::newRow("live distance") << QList<int>{32} << 2 << false;
    QTest::newRow("transmit delay") << QList<int>{21, 22} << 0 << true;
    QTest::newRow("commands") << QList<int>{1, 3} << 0 << true;
    QTest::newRow("unit settings") << QList<int>{65, 66, 67, 68} << 0 << true;
    QTest::newRow("live readings") << QList<int>{38, 46} << -1 << false;
    QTest::newRow("raw or volts") << QList<int>{40, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90} << 0 << true;
}

void TestPresets::Roles()
{
    QFETCH(QList<int>, Tags);
    QFETCH(int, Places);
    QFETCH(bool, Editable);
    for (int p : Tags) {
        if (Places >= 0)
            QCOMPARE(Halvo->ParamDecimalPlaces(p), Places);
        QCOMPARE(Halvo->ParamReadOnly(p), !Editable);
    }
    // Entered as raw value or volts: plain numbers within 16-bit limits.
    if (Tags.contains(40)) {
        for (int p : Tags) {
            QCOMPARE(ClassOf(Halvo->ParamUnits(p)), UnitClass::Plain);
            QVERIFY(Halvo->ParamMax(p) <= 32767);
        }
        QCOMPARE(Halvo->ParamMax(40), 4095);
    }
}

void TestPresets::DistanceRules_data()
{
    // DistanceRules runs twice: once over the presets and once over the starting values.
    QTest::addColumn<bool>("Presets");
    QTest::newRow("presets") << true;
    QTest::newRow("starting values") << false;
}

// The rules of the value commit hold between the shipped values themselves.
void TestPresets::DistanceRules()
{
    QFETCH(bool, Presets);
    const auto p = [&](int Tag) { return Presets ? Halvo->ParamPreset(Tag) : Halvo->ParamValue(Tag); };
    // The range and distance tags must be ordered. Tag 24 sits at least 106 raw units below tag
    // 28, and 28 ≤ 29 ≤ 25. At 2 places, 106 raw units show as 1.06.
    QVERIFY(p(24) + 106 <= p(28));
    QVERIFY(p(28) <= p(29));
    QVERIFY(p(29) <= p(25));
    // Tag 33 must be strictly below tag 34, unlike the other pairs, which may be equal.
    QVERIFY(p(33) < p(34));
    // Each of tags 56 to 59 must lie between tags 24 and 25, inclusive.
    for (int relay = 56; relay <= 59; ++relay)
        QVERIFY(p(relay) >= p(24) && p(relay) <= p(25));

    // The fixed roles of the unit's own settings.
    QCOMPARE(ClassOf(Halvo->ParamUnits(39)), UnitClass::Enumeration);
    // Tag 39 must be an enumeration with at least three values, and tag 3 must have a Max of 99 or
    // more.
    QVERIFY(Halvo->ParamMax(39) >= 2);
    QCOMPARE(Halvo->ParamMax(3) >= 99, true);
    // Tags 65 to 68 have fixed limits: 65 runs from 1 to 247, and 66, 67 and 68 top out at 4, 3
    // and 1.
    QCOMPARE(Halvo->ParamMin(65), 1);
    QCOMPARE(Halvo->ParamMax(65), 247);
    QCOMPARE(Halvo->ParamMax(66), 4);
    QCOMPARE(Halvo->ParamMax(67), 3);
    QCOMPARE(Halvo->ParamMax(68), 1);
    // The communications dialog lists these texts; the search shows the same.
    const QStringList bauds = {"2400", "4800", "9600", "19200", "38400"};
    // Each baud index 0 to 4 must map to the listed text through the tag's own unit code, and each
    // parity index 0 to 3 likewise.
    for (int v = 0; v <= 4; ++v)
        QCOMPARE(Halvo->ParamLookUp(Halvo->ParamUnits(66), v), bauds.at(v));
    const QStringList parities = {"N1", "N2", "E1", "O1"};
    for (int v = 0; v <= 3; ++v)
        QCOMPARE(Halvo->ParamLookUp(Halvo->ParamUnits(67), v), parities.at(v));
    // Register 69 reads 0x5555 when parameter p is register p.
    QCOMPARE(p(UnitParams::ParamUnitIdentification), 0x5555);
    QVERIFY(Halvo->ParamReadOnly(UnitParams::ParamUnitIdentification));
}

QTEST_MAIN(TestPresets)
#include "tst_Presets.moc"
