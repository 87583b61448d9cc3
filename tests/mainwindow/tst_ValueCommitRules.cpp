/*
 * Tests ValueCommitRules, which parses the text typed for one parameter tag, checks it against
 * that parameter's range and against the distance and diameter rules between parameters, and
 * writes it into the model's ClassHalvo. Each Commit row loads values with Read, opens the fake
 * line and compares four things: the Written flag, the frames that reached the line, the message
 * handed back, and the cells to refresh. Distances are stored in hundredths of an inch. When tag
 * 39 is 2, a Far Distance commit also derives Near Distance from Far and the two diameters, and
 * writes it after Far.
 */
#include "FakeMessageBoxService.h"
#include "PresetsModel.h"
#include "ValueCommitRules.h"

#include <QTest>
#include <QTimer>

namespace {

// A model over the shipped presets, offline until a test opens the line.
struct Model : PresetsModel
{
    Model() : PresetsModel(false) {}
};

// Min Range 10.00", Max Range 50.00", Near 20.00", Far 30.00", Core 3.00" and Max Diameter 13.01"
// under tags 24, 25, 28, 29, 33 and 34, with tag 39 set to 1. Max Diameter minus Core is odd
// (1001), so half of it ends in .5 in the derived rows.
const QString Baseline = QStringLiteral("24=1000 25=5000 28=2000 29=3000 33=300 34=1301 39=1");

// With Near at 20.00" the largest Min Range is 20.00 - 1.06 = 18.94", the limit the Min Range rows
// probe from both sides.
const QString MinRangeHint = QStringLiteral(
    "The Min Range must be at least 1.06\" less than the Near Distance value. Please enter a value of 18.94\" or "
    "lesser for Min Range or increase the Near Distance value.");
// With Min Range at 10.00" the smallest Near is 10.00 + 1.06 = 11.06".
const QString NearHint = QStringLiteral(
    "The Near Distance must be at least 1.06\" greater than the Min Range value. Please enter a value of 11.06\" or "
    "greater for the Near Distance or decrease the Min Range value.");

} // namespace

class TestValueCommitRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void Commit_data();
    void Commit();
    void ListCells();
    void DerivedNearDistance_data();
    void DerivedNearDistance();
    void OfflineCommitOnlyChangesTheModel();
    void FarDistanceWaitsForTheLineThenDerivesNear();
};

void TestValueCommitRules::Commit_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("message"); // empty: none; a distance rule otherwise, or the range message

    const QString range24 = QStringLiteral("Please enter a value between 6.00\" and 420.00\"");

    // 12.5 inches becomes 1250 hundredths; a trailing inch sign is stripped before parsing.
    QTest::newRow("12.5 with two places writes 1250")
        << "24=100 28=1000 29=3000 39=1" << 28 << "12.5" << true << QStringList{"28=1250"} << "";
    QTest::newRow("inch sign typed is dropped")
        << "24=100 28=1000 29=3000 39=1" << 28 << "12.5\"" << true << QStringList{"28=1250"} << "";
    // 20.00" equals the stored 2000, so the commit counts as written but sends no frame.
    QTest::newRow("unchanged value sends nothing") << Baseline << 28 << "20.00\"" << true << QStringList() << "";

    QTest::newRow("Min Range 1894 accepted") << Baseline << 24 << "18.94" << true << QStringList{"24=1894"} << "";
    QTest::newRow("Min Range 1895 refused") << Baseline << 24 << "18.95" << false << QStringList() << MinRangeHint;
    QTest::newRow("Near Distance 1106 accepted") << Baseline << 28 << "11.06" << true << QStringList{"28=1106"} << "";
    QTest::newRow("Near Distance 1105 refused") << Baseline << 28 << "11.05" << false << QStringList() << NearHint;
    QTest::newRow("Near Distance equal to Far accepted") << Baseline << 28 << "30" << true << QStringList{"28=3000"} << "";
    QTest::newRow("Near Distance above Far refused")
        << Baseline << 28 << "30.01" << false << QStringList() << "The Near Distance must be less than the Far Distance.";
    QTest::newRow("Max Range equal to Far accepted") << Baseline << 25 << "30" << true << QStringList{"25=3000"} << "";
    QTest::newRow("Max Range below Far refused")
        << Baseline << 25 << "29.99" << false << QStringList() << "The Max Range must be greater than the Far Distance.";
    QTest::newRow("Far Distance above Max Range refused")
        << Baseline << 29 << "50.01" << false << QStringList() << "The Far Distance must be less than the Max Range Distance.";
    QTest::newRow("Far Distance equal to Max Range accepted") << Baseline << 29 << "50" << true << QStringList{"29=5000"} << "";
    QTest::newRow("Far below Near refused in manual mode")
        << Baseline + " 39=0" << 29 << "19.99" << false << QStringList() << "The Far Distance must be greater than the Near Distance.";
    // Far may fall below Near here because Near is derived again: 1500 - (1301 - 300) / 2 = 999.5,
    // rounded to 1000 and written after Far.
    QTest::newRow("Far below Near accepted in diameter mode, Near derived")
        << Baseline + " 39=2" << 29 << "15" << true << QStringList{"29=1500", "28=1000"} << "";
    QTest::newRow("diameter mode tests Max Range only from Near up")
        << Baseline + " 39=2" << 29 << "50.01" << false << QStringList() << "The Far Distance must be less than the Max Range Distance.";
    // 3000 - 500.5 = 2499.5 goes to the even 2500.
    QTest::newRow("diameter mode: a half goes to the even neighbour")
        << "24=1000 25=5000 28=1500 29=2000 33=300 34=1301 39=2" << 29 << "30" << true
        << QStringList{"29=3000", "28=2500"} << "";
    // Core 13.01" equals Max Diameter 1301, and equality is refused for this pair both ways, while
    // Near/Far and Max Range/Far accept equality.
    QTest::newRow("Core equal to Max refused")
        << Baseline << 33 << "13.01" << false << QStringList() << "The Core Diameter must be less than than the Max Diameter.";
    QTest::newRow("Max equal to Core refused")
        << Baseline << 34 << "3" << false << QStringList() << "The Max Diameter must be greater than than the Core Diameter.";
    QTest::newRow("Core below Max accepted") << Baseline << 33 << "13" << true << QStringList{"33=1300"} << "";

    QTest::newRow("not numeric") << Baseline << 24 << "abc" << false << QStringList() << range24;
    QTest::newRow("empty") << Baseline << 24 << "" << false << QStringList() << range24;
    QTest::newRow("only the inch sign") << Baseline << 24 << "\"" << false << QStringList() << range24;
    QTest::newRow("below the minimum") << Baseline << 24 << "5.99" << false << QStringList() << range24;
    QTest::newRow("above the maximum") << Baseline << 24 << "420.01" << false << QStringList() << range24;
    // 4294967301 is 2^32 + 5; a wrap to 32 bits would give 5, inside 0..4095, so the row shows the
    // overflow is refused instead.
    QTest::newRow("beyond 32 bits does not wrap into range")
        << Baseline << 40 << "4294967301" << false << QStringList() << "Please enter a value between 0 and 4095";
    // Tag 40 has only its range to pass; the surrounding spaces are trimmed.
    QTest::newRow("a parameter without rules") << Baseline << 40 << " 4095 " << true << QStringList{"40=4095"} << "";
}

void TestValueCommitRules::Commit()
{
    QFETCH(QString, values);
    QFETCH(int, tag);
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(QStringList, sent);
    QFETCH(QString, message);

    Model m;
    ClassHalvo& halvo = m.Halvo;
    m.Read(values);
    // The line opens only after Read, so Writes() holds just what the commit sent.
    m.Connection.Open = true;
    ScopedFakeMessageBoxes boxes;
    // Kept to show that a refused commit leaves the model untouched.
    const qint32 before = halvo.ParamValue(tag);

    ValueCommitRules rules(halvo);
    const ValueCommitRules::CommitResult result = rules.ValidateAndWriteTextBoxVal(tag, text);

    QCOMPARE(result.Written, written);
    QCOMPARE(m.Connection.Writes(), sent);
    // The rules show nothing themselves; the window shows their message.
    QCOMPARE(boxes->Prompts(), QStringList());
    QCOMPARE(result.Message.Prompt, message);
    if (!message.isEmpty()) {
        // Range messages are told apart from rule messages by their "Please enter" opening.
        const bool rangeMessage = message.startsWith(QLatin1String("Please enter"));
        // The range message has neither icon nor caption of its own.
        QCOMPARE(result.Message.Style, rangeMessage ? 0 : 48);
        QCOMPARE(result.Message.Title, rangeMessage ? QString() : "Invalid Value");
    }
    if (!written) {
        QCOMPARE(halvo.ParamValue(tag), before);
        QVERIFY(result.Cells.isEmpty());
    }
}

// Even offline the commit returns the cells to refresh, each a tag with the stored value at two
// places plus an inch sign, so 12.345 shows as 12.35".
void TestValueCommitRules::ListCells()
{
    Model m;
    ClassHalvo& halvo = m.Halvo;
    m.Read(Baseline);
    ValueCommitRules rules(halvo);

    QCOMPARE(rules.ValidateAndWriteTextBoxVal(24, QStringLiteral("12.345")).Cells,
             (QVector<ValueCommitRules::CellUpdate>{{24, QStringLiteral("12.35\"")}}));

    // With tag 39 at 2, a Far commit of 35 returns Far's cell and then Near's: 3500 - 500.5 =
    // 2999.5, rounded to 3000.
    halvo.ParamUpdate(39, 2);
    QCOMPARE(rules.ValidateAndWriteTextBoxVal(29, QStringLiteral("35")).Cells,
             (QVector<ValueCommitRules::CellUpdate>{{29, QStringLiteral("35.00\"")}, {28, QStringLiteral("30.00\"")}}));
}

// The rows check Far - (Max Diameter - Core) / 2, rounded half to even and held within Near
// Distance's limits, 600 and 42000 in these rows.
void TestValueCommitRules::DerivedNearDistance_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("near");

    QTest::newRow("2549.5 to 2550") << "29=3000 33=300 34=1201" << 2550;
    QTest::newRow("2548.5 to 2548") << "29=3000 33=300 34=1203" << 2548;
    QTest::newRow("2499.5 to 2500") << "29=3000 33=300 34=1301" << 2500;
    QTest::newRow("whole") << "29=3000 33=300 34=1300" << 2500;
    QTest::newRow("empty roll is Far Distance") << "29=3000 33=0 34=0" << 3000;
    // Core above Max makes the half negative: 3000 + 500 = 3500.
    QTest::newRow("core above max lies beyond Far") << "29=3000 33=1300 34=300" << 3500;
    // 1000 - 500 = 500 is raised to 600.
    QTest::newRow("held at Near Distance's minimum") << "29=1000 33=0 34=1000" << 600;
    // 42000 + 1000 = 43000 is cut to 42000.
    QTest::newRow("held at Near Distance's maximum") << "29=42000 33=2000 34=0" << 42000;
}

void TestValueCommitRules::DerivedNearDistance()
{
    QFETCH(QString, values);
    QFETCH(int, near);

    Model m;
    m.Read(values);
    QCOMPARE(ValueCommitRules::DerivedNearDistance(m.Halvo), near);
    // The write must store exactly what the pure function returned.
    ValueCommitRules::WriteDerivedNearDistance(m.Halvo);
    QCOMPARE(m.Halvo.ParamValue(28), near);
}

// Without Open the commit makes no connection calls, yet the derived Near (2500) lands in the
// model and the file is marked as needing a save.
void TestValueCommitRules::OfflineCommitOnlyChangesTheModel()
{
    Model m;
    ClassHalvo& halvo = m.Halvo;
    m.Read(Baseline + " 39=2");
    ValueCommitRules rules(halvo);

    QVERIFY(rules.ValidateAndWriteTextBoxVal(29, QStringLiteral("30.00\"")).Written);
    QCOMPARE(m.Connection.Calls, QStringList());
    QCOMPARE(halvo.ParamValue(28), 2500);
    QVERIFY(halvo.FileChangesNeedSaving());
}

// Online, each write waits for the single-write slot with events running; the
// derived Near Distance follows the Far Distance once the line is free again.
void TestValueCommitRules::FarDistanceWaitsForTheLineThenDerivesNear()
{
    Model m;
    ClassHalvo& halvo = m.Halvo;
    m.Read(Baseline + " 39=2");
    m.Connection.Open = true;
    // The slot starts taken and each send takes it again, so both writes have to wait for the
    // timer.
    m.Connection.BusyAfterSend = true;
    m.Connection.SlotBusy = true;
    int frees = 0;
    QTimer freeSlot;
    QObject::connect(&freeSlot, &QTimer::timeout, [&] {
        if (m.Connection.SlotBusy) {
            m.Connection.SlotBusy = false;
            ++frees;
        }
    });
    freeSlot.start(10);

    ValueCommitRules rules(halvo);
    QVERIFY(rules.ValidateAndWriteTextBoxVal(29, QStringLiteral("35")).Written);
    QCOMPARE(m.Connection.Writes(), (QStringList{"29=3500", "28=3000"}));
    // Two frees: one before the Far write and one before the derived Near write.
    QCOMPARE(frees, 2);
}

QTEST_GUILESS_MAIN(TestValueCommitRules)
#include "tst_ValueCommitRules.moc"
