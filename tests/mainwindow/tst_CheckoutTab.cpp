/*
 * Tests for CheckoutTab: each builds a PresetsModel, loads starting parameter values with Read,
 * and builds a tab on its Halvo model. They then click the tab's child widgets found by name and
 * index. They compare the "param=value" writes collected in Sent, the values the model holds
 * afterward, and the image keys and texts the tab shows. Some tests set Connection.SlotBusy so
 * that clicks pile up, then wait for a timer to free the slot before checking where the tab
 * settled.
 */
#include "CheckoutTab.h"
#include "Child.h"
#include "PresetsModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Scans the six OptionAnalogOut radio buttons in index order and returns the first checked index.
// Returns -1 when none is checked, as on a freshly built tab.
int CheckedAnalogOption(const CheckoutTab& Tab)
{
    for (int i = 0; i < 6; ++i)
        if (Child<QRadioButton>(&Tab, "OptionAnalogOut", i)->isChecked())
            return i;
    return -1;
}

// Reads the ImageKey property that the tab sets on an image widget; an unset property gives an
// empty string.
QString Picture(const QWidget* Image)
{
    return Image->property("ImageKey").toString();
}

} // namespace

class TestCheckoutTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void NextCyclesThroughTheOptions();
    void QuickNextClicksEndAtTheCheckedOption();
    void Range_data();
    void Range();
    void QuickRangeClicksEndAtTheCheckedRange();
    void ReInitialize();
    void ClockAndRelayToggles();
    void Indicators_data();
    void Indicators();
};

// Next steps through options 0 to 5 and wraps to 0. Options 0 to 4 set parameter 40 to 0, 1024,
// 2048, 3072 and 4095; option 5 sets 39 to 1. Only values that change are written: going from
// option 1 to 2 leaves 39 at 0, so only 40=2048 goes out.
void TestCheckoutTab::NextCyclesThroughTheOptions()
{
    PresetsModel f;
    f.Read({{39, 2}, {40, 100}});
    CheckoutTab tab(f.Halvo);
    QCOMPARE(CheckedAnalogOption(tab), -1);

    // Entering the tab selects Distance.
    tab.SelectAnalogOption(CheckoutTab::DistanceOption);
    QCOMPARE(f.Sent, QStringList({"39=1"}));
    // Selecting it again from code runs nothing.
    tab.SelectAnalogOption(CheckoutTab::DistanceOption);
    QCOMPARE(f.Sent.size(), 1);

    // Each row gives the option checked after one Next click and the exact writes that click
    // makes, in order.
    const struct
    {
        int Option;
        QStringList Writes;
    } steps[] = {
        {0, {"39=0", "40=0"}}, {1, {"40=1024"}}, {2, {"40=2048"}}, {3, {"40=3072"}},
        {4, {"40=4095"}},      {5, {"39=1"}},    {0, {"39=0", "40=0"}},
    };
    for (const auto& step : steps) {
        // Clearing Sent before each click makes every row compare only the writes of its own
        // click.
        f.Sent.clear();
        QTest::mouseClick(Child<QPushButton>(&tab, "CommandNext"), Qt::LeftButton);
        QCOMPARE(CheckedAnalogOption(tab), step.Option);
        QCOMPARE(tab.NextTag, step.Option);
        QCOMPARE(f.Sent, step.Writes);
    }
    // The cycle ends on option 0, so the model holds 39=0 and 40=0.
    QCOMPARE(f.Halvo.ParamValue(39), 0);
    QCOMPARE(f.Halvo.ParamValue(40), 0);
}

void TestCheckoutTab::QuickNextClicksEndAtTheCheckedOption()
{
    PresetsModel f;
    f.Read({{39, 0}, {40, 0}});
    f.SlowLine();
    CheckoutTab tab(f.Halvo);
    tab.SelectAnalogOption(0);
    // A write is still on the line when Next is pressed twice in quick succession.
    f.Connection.SlotBusy = true;
    // After 30 ms the slot frees and the held-back writes can go out; QTRY waits up to 5 s for
    // that.
    QTimer::singleShot(30, [&f] { f.Connection.SlotBusy = false; });
    // This 0 ms click runs only once the event loop turns, which is inside the QTRY wait after the
    // direct click below. From option 0, two Nexts end at option 2, and the last write is 40=2048.
    QTimer::singleShot(0, Child<QPushButton>(&tab, "CommandNext"), &QPushButton::click);
    Child<QPushButton>(&tab, "CommandNext")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f.Connection.SlotBusy, 5000);

    QCOMPARE(CheckedAnalogOption(tab), 2);
    QCOMPARE(f.Sent.last(), QString("40=2048"));
    QCOMPARE(f.Halvo.ParamValue(40), 2048);
    QCOMPARE(f.Halvo.ParamValue(39), 0);
}

// Long range (button 1) writes 25 before 29, both 42000. Short range (button 0) writes 29=6000
// before 25=6200, so the order of the two parameters flips with the choice.
void TestCheckoutTab::Range_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("long: Max Range first") << 1 << QStringList({"25=42000", "29=42000"});
    QTest::newRow("short: Far Distance first") << 0 << QStringList({"29=6000", "25=6200"});
}

void TestCheckoutTab::Range()
{
    QFETCH(int, option);
    QFETCH(QStringList, writes);
    PresetsModel f;
    // Near Distance above the short range: no rule stops these writes.
    f.Read({{25, 20000}, {28, 8000}, {29, 15000}});
    CheckoutTab tab(f.Halvo);
    // The tab is shown and exposed before a real mouse click is sent to its radio button.
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTest::mouseClick(Child<QRadioButton>(&tab, "OptionRange", option), Qt::LeftButton);
    QVERIFY(Child<QRadioButton>(&tab, "OptionRange", option)->isChecked());
    QCOMPARE(f.Sent, writes);
}

// Button 0 is clicked directly and button 1 through a 0 ms timer while the slot is busy. The later
// choice wins: button 1 stays checked and both parameters end at 42000.
void TestCheckoutTab::QuickRangeClicksEndAtTheCheckedRange()
{
    PresetsModel f;
    f.Read({{25, 20000}, {29, 15000}});
    f.SlowLine();
    CheckoutTab tab(f.Halvo);
    f.Connection.SlotBusy = true;
    QTimer::singleShot(30, [&f] { f.Connection.SlotBusy = false; });
    QTimer::singleShot(0, Child<QRadioButton>(&tab, "OptionRange", 1), &QRadioButton::click);
    Child<QRadioButton>(&tab, "OptionRange", 0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f.Connection.SlotBusy, 5000);

    QVERIFY(Child<QRadioButton>(&tab, "OptionRange", 1)->isChecked());
    QCOMPARE(f.Halvo.ParamValue(25), 42000);
    QCOMPARE(f.Halvo.ParamValue(29), 42000);
}

// ReInit unchecks both range buttons, selects the Distance option and writes 39=1, then 3=1. A
// second press finds both values already in the model and sends nothing.
void TestCheckoutTab::ReInitialize()
{
    PresetsModel f;
    f.Read({{39, 0}, {3, 0}});
    CheckoutTab tab(f.Halvo);
    Child<QRadioButton>(&tab, "OptionRange", 1)->click();
    tab.SelectAnalogOption(2);
    f.Sent.clear();

    QTest::mouseClick(Child<QPushButton>(&tab, "CommandReInit"), Qt::LeftButton);
    QVERIFY(!Child<QRadioButton>(&tab, "OptionRange", 0)->isChecked());
    QVERIFY(!Child<QRadioButton>(&tab, "OptionRange", 1)->isChecked());
    QCOMPARE(CheckedAnalogOption(tab), CheckoutTab::DistanceOption);
    QCOMPARE(f.Sent, QStringList({"39=1", "3=1"}));

    // The model already holds both values: nothing goes out again.
    f.Sent.clear();
    QTest::mouseClick(Child<QPushButton>(&tab, "CommandReInit"), Qt::LeftButton);
    QVERIFY(f.Sent.isEmpty());
}

// Clock out first selects analog option 4, writing 39=0 and 40=4095, and then sets 23=1. Each
// further click toggles 23. Relay 0 goes 54: 0→1→0, and relay 1 flips 55 from 1 to 0.
void TestCheckoutTab::ClockAndRelayToggles()
{
    PresetsModel f;
    f.Read({{39, 1}, {40, 0}, {23, 0}, {54, 0}, {55, 1}});
    CheckoutTab tab(f.Halvo);

    QTest::mouseClick(Child<QToolButton>(&tab, "imgClkOut"), Qt::LeftButton);
    QCOMPARE(CheckedAnalogOption(tab), 4);
    QCOMPARE(f.Sent, QStringList({"39=0", "40=4095", "23=1"}));
    f.Sent.clear();
    QTest::mouseClick(Child<QToolButton>(&tab, "imgClkOut"), Qt::LeftButton);
    QCOMPARE(f.Sent, QStringList({"23=0"}));
    // Any value other than 0 toggles to 0.
    f.Read({{23, 5}});
    f.Sent.clear();
    QTest::mouseClick(Child<QToolButton>(&tab, "imgClkOut"), Qt::LeftButton);
    QCOMPARE(f.Sent, QStringList({"23=0"}));

    f.Sent.clear();
    QTest::mouseClick(Child<QToolButton>(&tab, "imgRelay", 0), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(&tab, "imgRelay", 0), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(&tab, "imgRelay", 1), Qt::LeftButton);
    QCOMPARE(f.Sent, QStringList({"54=1", "54=0", "55=0"}));
}

// Each row puts one value into every indicator parameter read below. Only 1 gives Red lamps, a
// Green echo, levers On and clock option 1; 0 and 2 give the same unlit result.
void TestCheckoutTab::Indicators_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("lamp");    // Teach, Ext Clk In
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QString>("lever");   // relays and clock out
    QTest::addColumn<int>("clockOption");
    // Only exactly 1 lights an indicator.
    QTest::newRow("0") << 0 << "Gray" << "Gray" << "Off" << 0;
    QTest::newRow("1") << 1 << "Red" << "Green" << "On" << 1;
    QTest::newRow("2") << 2 << "Gray" << "Gray" << "Off" << 0;
}

void TestCheckoutTab::Indicators()
{
    QFETCH(qint32, value);
    QFETCH(QString, lamp);
    QFETCH(QString, echo);
    QFETCH(QString, lever);
    QFETCH(int, clockOption);
    PresetsModel f;
    // The fixed values show the scaling: 12345 shows as 123.45", 512 as 5.12V, and 1000 as 10.00V.
    f.Read({{18, value}, {19, value}, {20, value}, {23, value}, {38, value}, {60, value}, {61, value},
            {32, 12345}, {46, 512}, {48, 1000}});
    CheckoutTab tab(f.Halvo);
    tab.UpdateDisplay();

    QCOMPARE(Picture(Child<QLabel>(&tab, "ImageTeachInput")), lamp);
    QCOMPARE(Picture(Child<QLabel>(&tab, "ImageExtClkInStatus")), lamp);
    QCOMPARE(Picture(Child<QLabel>(&tab, "ImageNoEcho")), echo);
    QCOMPARE(Picture(Child<QToolButton>(&tab, "imgRelay", 0)), lever);
    QCOMPARE(Picture(Child<QToolButton>(&tab, "imgRelay", 1)), lever);
    QCOMPARE(Picture(Child<QToolButton>(&tab, "imgClkOut")), lever);
    QVERIFY(Child<QRadioButton>(&tab, "OptionClockSel", clockOption)->isChecked());
    QCOMPARE(Child<QLabel>(&tab, "LabelDist")->text(), QString("123.45\""));
    QCOMPARE(Child<QLineEdit>(&tab, "TextCheckoutVoltageOut")->text(), QString("5.12V"));
    QCOMPARE(Child<QLineEdit>(&tab, "TextCheckoutVoltageIn")->text(), QString("10.00V"));
    // Refreshing the display only reads the model; it must send no write.
    QVERIFY(f.Sent.isEmpty());
}

QTEST_MAIN(TestCheckoutTab)
#include "tst_CheckoutTab.moc"
