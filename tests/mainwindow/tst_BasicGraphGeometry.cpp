/*
 * Checks, without any window, the coordinates BasicGraphGeometry computes for the Basic tab's
 * graph and how its relay markers turn drags into parameter writes. Each test builds a Unit: a
 * PresetsModel over the shipped presets, loaded with "param=value" pairs as if read from the unit,
 * and a graph bound to its ClassHalvo. A test then calls UpdateBasicDisplay, ApplyModeLayout,
 * PositionRelayMarkers or the relay mouse handlers, and compares fields of the layout in twips.
 * Writes leave through a FakeConnection that records each as "param=value", which Sent and Values
 * split for comparison.
 */
#include "BasicGraphGeometry.h"
#include "PresetsModel.h"

#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// The graph over the shipped presets, online to a recording connection.
struct Unit
{
    // Model is declared first because the references and the graph below are initialized from it
    // in declaration order; moved lower, they would bind to unbuilt members.
    PresetsModel Model;
    FakeConnection& Connection = Model.Connection;
    ClassHalvo& Halvo = Model.Halvo;
    // The graph reads Halvo, so later ParamUpdate calls on Halvo are what its next layout sees.
    BasicGraphGeometry Graph{Halvo};

    // Values "p=v p=v ...", as if read from the unit: nothing sent, no marks.
    explicit Unit(const QString& Values) { Model.Read(Values); }

    const BasicGraphLayout& L() const { return Graph.Layout(); }
    // The parameters and the values of the single writes sent, in order.
    QStringList Sent() const { return Parts(0); }
    QStringList Values() const { return Parts(1); }
    // Splits each recorded write at '=': index 0 gives the parameter and 1 the value, so "56=2505"
    // yields "56" and "2505".
    QStringList Parts(int Index) const
    {
        QStringList out;
        for (const QString& write : Connection.Writes())
            out << write.section(QLatin1Char('='), Index, Index);
        return out;
    }
};

// Sets Min Range 1000, Max Range 5000, Near Distance 2000 and Far Distance 3000, as the marker
// tests name them. The trailing space lets more pairs be appended.
const QString Range = QStringLiteral("24=1000 25=5000 28=2000 29=3000 ");

} // namespace

class TestBasicGraphGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void DesignGeometry();
    void DistanceMarker_data();
    void DistanceMarker();
    void VoltageMarker_data();
    void VoltageMarker();
    void PulseTicks_data();
    void PulseTicks();
    void ModeLayout_data();
    void ModeLayout();
    void DiameterCurve_data();
    void DiameterCurve();
    void LayoutDuringTheNearDistanceWrite();
    void RelayMarkers_data();
    void RelayMarkers();
    void PositionToDistance_data();
    void PositionToDistance();
    void UnmovedMarkerMapsBack_data();
    void UnmovedMarkerMapsBack();
    void Drag_data();
    void Drag();
    void BrokenOffDragLeavesNothing();
    void ValueBoxEditor();
};

void TestBasicGraphGeometry::DesignGeometry()
{
    // No values are read and no update is called, so these are the design-time positions the
    // layout starts from.
    Unit u{QString()};
    const BasicGraphLayout& l = u.L();
    QCOMPARE(l.FrameGraph.ToRect(), QRectF(1560, 1080, 6855, 2295));
    QCOMPARE(l.LineLinearSlope.ToLine(), QLineF(1920, 2160, 4920, 240));
    QCOMPARE(l.Line10V.ToLine(), QLineF(4920, 240, 6840, 240));
    QCOMPARE(l.FrameRange.ToRect(), QRectF(0, 4440, 9855, 1575));
    QCOMPARE(l.TextParam[3].ToRect(), QRectF(3120, 3960, 735, 285));
    QCOMPARE(l.LineMaxRange.ToLine(), QLineF(8385, 3360, 8385, 3840));
    QCOMPARE(l.LineHyperbolic.size(), 1);
    QVERIFY(!l.LineHyperbolic[0].Visible);
    QVERIFY(!l.LabelRelayDist.Visible);
    QVERIFY(!l.TextParam[6].Enabled && !l.TextParam[7].Enabled && l.TextParam[8].Enabled);
    QCOMPARE(l.PicRelay[1].ToRect(), QRectF(5400, 100, 25, 2175));
    // 12.5 is the middle of the 25-twip-wide marker above.
    QCOMPARE(l.LineRelay[1].X1, 12.5);
}

void TestBasicGraphGeometry::DistanceMarker_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<double>("x");

    // With Range the marker runs piecewise: Min Range to Near over 0..1920, Near to Far over
    // 1920..4920, and Far to Max Range over 4920..6855, clamped at both ends. 1500 lies halfway
    // along the first piece at 960, and 4000 halfway along the last at 4920 + 1935 / 2 = 5887.5.
    QTest::newRow("below Min Range") << Range + "32=900" << 0.0;
    QTest::newRow("at Min Range") << Range + "32=1000" << 0.0;
    QTest::newRow("between Min Range and Near") << Range + "32=1500" << 960.0;
    QTest::newRow("at Near Distance") << Range + "32=2000" << 1920.0;
    QTest::newRow("at Far Distance") << Range + "32=3000" << 4920.0;
    QTest::newRow("between Far and Max Range") << Range + "32=4000" << 5887.5;
    QTest::newRow("at Max Range") << Range + "32=5000" << 6855.0;
    QTest::newRow("above Max Range") << Range + "32=9000" << 6855.0;
    QTest::newRow("Near = Far = actual") << "24=1000 25=5000 28=2000 29=2000 32=2000" << 1920.0;
    // Near 3000 above the actual 2500 puts it on the first piece: 1920 * 1500 / 2000 = 1440.
    QTest::newRow("Near above Far makes a step") << "24=1000 25=5000 28=3000 29=2000 32=2500" << 1440.0;
}

void TestBasicGraphGeometry::DistanceMarker()
{
    QFETCH(QString, values);
    QFETCH(double, x);

    Unit u(values);
    u.Graph.UpdateBasicDisplay();
    const BasicGraphLayout& l = u.L();
    // The extension line spans the graph frame's 2295-twip height; the other pieces follow x at
    // fixed offsets.
    QCOMPARE(l.LineDistExt[0].ToLine(), QLineF(x, 0, x, 2295));
    QCOMPARE(l.FrameActualDist.Left, x + 959.5);
    QCOMPARE(l.FrameTarget.Left, x + 1560);
    QCOMPARE(l.FrameHalvo.Width, x + 960);
}

void TestBasicGraphGeometry::VoltageMarker_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<double>("nearY"); // Y1 of LineLinearSlope, the level of Line0V
    QTest::addColumn<double>("farVoltageTop"); // TextParam(0)
    QTest::addColumn<double>("y");

    // Output lies on a straight line between the two voltage levels. Rising 0 to 1000, 500 sits at
    // 2160 - 960 = 1200; falling 1000 to 0, 250 sits at 240 + 0.75 * 1920 = 1680.
    QTest::newRow("rising") << "39=1 36=0 37=1000 46=500" << 2160.0 << 1200.0 << 1200.0;
    QTest::newRow("rising, output above Far Voltage") << "39=1 36=0 37=1000 46=1000" << 2160.0 << 1200.0 << 240.0;
    QTest::newRow("falling") << "39=1 36=1000 37=0 46=250" << 240.0 << 3120.0 << 1680.0;
    QTest::newRow("equal voltages draw rising, at the value") << "39=1 36=500 37=500 46=500" << 2160.0 << 1200.0 << 240.0;
    QTest::newRow("equal voltages, output above") << "39=1 36=500 37=500 46=501" << 2160.0 << 1200.0 << 2160.0;
    QTest::newRow("manual mode keeps the lines") << "39=0 36=1000 37=0 46=0" << 2160.0 << 1200.0 << 240.0;
}

void TestBasicGraphGeometry::VoltageMarker()
{
    QFETCH(QString, values);
    QFETCH(double, nearY);
    QFETCH(double, farVoltageTop);
    QFETCH(double, y);

    Unit u(values);
    u.Graph.UpdateBasicDisplay();
    const BasicGraphLayout& l = u.L();
    // The slope's ends swap with the direction, and 2160 + 240 = 2400, so the far end is 2400 less
    // the near end.
    const double farY = 2400 - nearY;
    QCOMPARE(l.LineLinearSlope.ToLine(), QLineF(1920, nearY, 4920, farY));
    QCOMPARE(l.Line0V.ToLine(), QLineF(0, nearY, 1920, nearY));
    QCOMPARE(l.Line10V.ToLine(), QLineF(4920, farY, 6840, farY));
    QCOMPARE(l.TextParam[0].Top, farVoltageTop);
    // The two voltage boxes trade places: 1200 + 3120 = 4320.
    QCOMPARE(l.TextParam[1].Top, 4320 - farVoltageTop);
    QCOMPARE(l.LabelParam[0].Top, farVoltageTop - 240);
    QCOMPARE(l.LineVoltExt[0].ToLine(), QLineF(0, y, 6855, y));
    QCOMPARE(l.FrameOutputVoltage.Top, y + 600);
    QCOMPARE(l.FrameManOutput.Top, y + 600);
}

void TestBasicGraphGeometry::PulseTicks_data()
{
    QTest::addColumn<int>("echo");
    QTest::newRow("echo") << 1;
    QTest::newRow("no echo") << 0;
}

// Drawn at 0 on the first tick, then 0..15, 15..0 (32 ticks), growing 30 twips a
// tick from 120 twips about the path's centre.
void TestBasicGraphGeometry::PulseTicks()
{
    QFETCH(int, echo);
    // Parameter 38 sets whether an echo comes back; the pulse is checked both ways.
    Unit u(Range + "32=1000 38=" + QString::number(echo));
    const BasicGraphLayout& l = u.L();

    u.Graph.UpdateBasicDisplay();
    // Drawn at 0 (600 - 15 to 840 + 15), then turned: 120 twips about 668.
    QCOMPARE(l.HalvoLine.ToLine(), QLineF(0, 608, 0, 728));
    // The first update draws step 0, on the way out.
    QCOMPARE(u.Graph.Step(), 0);
    QVERIFY(u.Graph.Outbound());
    QCOMPARE(l.FrameHalvo.Width, 960.0); // the target stands at Min Range

    QList<int> drawn;
    // Ticks 2 to 34 make 33 draws: 0 to 15, 15 down to 0, then 0 again, matching the expected list
    // built below.
    for (int tick = 2; tick <= 34; ++tick) {
        const double height = l.HalvoLine.Y2 - l.HalvoLine.Y1;
        u.Graph.UpdateBasicDisplay();
        // Each step moves X1 by 940 / 15 twips, so scaling back must give a whole step.
        const double step = l.HalvoLine.X1 * 15 / 940;
        QCOMPARE(step, std::round(step));
        drawn << int(std::nearbyint(step));
        // Tick 33 is where the line turns, so its height is reset instead of growing by 30.
        if (tick != 33)
            QCOMPARE(l.HalvoLine.Y2 - l.HalvoLine.Y1, height + 30);
        QCOMPARE(l.FrameTarget.Visible, echo == 1);
        // Without an echo nothing comes back.
        QCOMPARE(l.HalvoLine.Visible, echo == 1 || u.Graph.Outbound());
    }
    QList<int> expected;
    for (int s = 0; s <= 15; ++s)
        expected << s;
    for (int s = 15; s >= 0; --s)
        expected << s;
    expected << 0;
    QCOMPARE(drawn, expected);
    // Turned after tick 33: 120 twips about 668 (667.5 to the even neighbour), drawn once since.
    QCOMPARE(l.HalvoLine.Y1, 668.0 - 60 - 15);
    QCOMPARE(l.HalvoLine.Y2, 668.0 + 60 + 15);
}

void TestBasicGraphGeometry::ModeLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown"); // far voltage, near voltage, manual, 0V, slope, 10V (1 shown)
    QTest::addColumn<int>("segments");

    QTest::newRow("manual output") << 0 << "001000" << 0;
    QTest::newRow("distance") << 1 << "110111" << 0;
    QTest::newRow("diameter") << 2 << "100001" << 99;
    QTest::newRow("any other") << 3 << "000000" << 0;
}

void TestBasicGraphGeometry::ModeLayout()
{
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(int, segments);

    // Far Distance 25.00" less half the roll keeps Near Distance at 20.00".
    Unit u(Range + "29=2500 33=300 34=1300 56=1500 39=" + QString::number(mode));
    // A curve left from an earlier diameter layout is cleared by the next one.
    u.Halvo.ParamUpdate(39, 2);
    u.Graph.ApplyModeLayout();
    u.Halvo.ParamUpdate(39, mode);
    u.Graph.ApplyModeLayout();

    const BasicGraphLayout& l = u.L();
    QString visible;
    // Visibility is packed into a 0/1 string in the order the data comment lists, so each mode is
    // checked as one value.
    for (bool v : {l.TextParam[0].Visible, l.TextParam[1].Visible, l.FrameManOutput.Visible, l.Line0V.Visible,
                   l.LineLinearSlope.Visible, l.Line10V.Visible})
        visible += v ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(visible, shown);
    QCOMPARE(l.LabelParam[0].Visible, l.TextParam[0].Visible);
    QCOMPARE(l.LabelParam[1].Visible, l.TextParam[1].Visible);
    // Diameter mode adds 99 curve segments to the one line always present.
    QCOMPARE(l.LineHyperbolic.size() - 1, segments);
    // The Near Distance box is derived, not typed, in diameter mode.
    QCOMPARE(l.TextParam[3].Enabled, mode != 2);
    // The markers are placed in every mode.
    QCOMPARE(l.PicRelay[0].Left, 960.0);
}

void TestBasicGraphGeometry::DiameterCurve_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("registers"); // the write of Near Distance
    QTest::addColumn<double>("y50");             // end of segment 50; NaN: no curve

    // Near Distance is written as Far Distance 3000 less half of 34 - 33, rounded half to even. So
    // 3000 - 901 / 2 = 2549.5 gives 2550, and 3000 - 903 / 2 = 2548.5 gives 2548.
    QTest::newRow("Near from 2549.5 to 2550") << "33=300 34=1201" << QStringList{"2550"}
                                              << 240 + (1 - 3.0 / (3.0 + 50 * 0.0901)) * 1920;
    QTest::newRow("Near from 2548.5 to 2548") << "33=300 34=1203" << QStringList{"2548"}
                                              << 240 + (1 - 3.0 / (3.0 + 50 * 0.0903)) * 1920;
    QTest::newRow("empty core drops at once") << "33=0 34=1000" << QStringList{"2500"} << 2160.0;
    QTest::newRow("core equal to max, both 0: no curve") << "33=0 34=0" << QStringList{"3000"} << qQNaN();
    QTest::newRow("core equal to max: flat at Line10V") << "33=1000 34=1000" << QStringList{"3000"}
                                                        << 240.0;
}

void TestBasicGraphGeometry::DiameterCurve()
{
    QFETCH(QString, values);
    QFETCH(QStringList, registers);
    QFETCH(double, y50);

    Unit u(Range + "39=2 " + values);
    u.Graph.ApplyModeLayout();
    const BasicGraphLayout& l = u.L();

    // Applying the layout sends exactly one write, the Near Distance.
    QCOMPARE(u.Values(), registers);
    QCOMPARE(u.Sent().size(), registers.size());
    if (std::isnan(y50)) {
        QCOMPARE(l.LineHyperbolic.size(), 1);
        return;
    }
    QCOMPARE(l.LineHyperbolic.size(), 100);
    // Segment 1 starts at the far end of Line10V, (4920, 240); each next segment starts where the
    // last ended, 30 twips further left.
    QCOMPARE(QPointF(l.LineHyperbolic[1].X1, l.LineHyperbolic[1].Y1), QPointF(4920, 240));
    for (int i = 1; i < 99; ++i) {
        QVERIFY(l.LineHyperbolic[i].Visible);
        QCOMPARE(l.LineHyperbolic[i].X2, 4920.0 - 30 * i);
        QCOMPARE(l.LineHyperbolic[i + 1].X1, l.LineHyperbolic[i].X2);
        QCOMPARE(l.LineHyperbolic[i + 1].Y1, l.LineHyperbolic[i].Y2);
    }
    QVERIFY(std::abs(l.LineHyperbolic[50].Y2 - y50) < 0.01);
    // The curve never rises above the level of Line10V.
    for (int i = 1; i < 100; ++i)
        QVERIFY(l.LineHyperbolic[i].Y2 >= 240);
    if (y50 == 240)
        QCOMPARE(l.LineHyperbolic[98].Y2, 240.0);
    // Flat to the left edge.
    QCOMPARE(l.LineHyperbolic[99].ToLine(), QLineF(1980, l.LineHyperbolic[98].Y2, 0, l.LineHyperbolic[98].Y2));
}

// Online, the write of Near Distance waits for the line with events running; a
// layout that runs meanwhile (here: the mode read back as distance) is the one
// that stands.
void TestBasicGraphGeometry::LayoutDuringTheNearDistanceWrite()
{
    Unit u(Range + "39=2 33=300 34=1300");
    // A busy slot makes the write wait with events running. The queued call then switches to
    // distance mode and lays out before it frees the slot.
    u.Connection.SlotBusy = true;
    QTimer::singleShot(0, [&] {
        u.Halvo.ParamUpdate(39, 1);
        u.Graph.ApplyModeLayout();
        u.Connection.SlotBusy = false;
    });
    u.Graph.ApplyModeLayout();

    // The write still goes out once, as 3000 - 1000 / 2 = 2500, but the inner distance layout is
    // the one that remains.
    QCOMPARE(u.Values(), QStringList{"2500"});
    QCOMPARE(u.L().LineHyperbolic.size(), 1);
    QVERIFY(u.L().LineLinearSlope.Visible);
    QVERIFY(u.L().TextParam[3].Enabled);
}

void TestBasicGraphGeometry::RelayMarkers_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<double>("left");

    // Relay markers use 0..6840 instead of 0..6855: 4000 sits at 4920 + 1920 / 2 = 5880, and
    // thresholds past either end are clamped.
    QTest::newRow("below Min Range") << 0 << 0.0;
    QTest::newRow("at Near Distance") << 2000 << 1920.0;
    QTest::newRow("at Far Distance") << 3000 << 4920.0;
    QTest::newRow("between Far and Max Range") << 4000 << 5880.0;
    QTest::newRow("at Max Range") << 5000 << 6840.0;
    QTest::newRow("above Max Range") << 42000 << 6840.0;
}

void TestBasicGraphGeometry::RelayMarkers()
{
    QFETCH(int, threshold);
    QFETCH(double, left);

    for (int i = 0; i < BasicGraphGeometry::RelayCount; ++i) {
        // Each relay gets a fresh unit with its threshold in parameter 56 + i.
        Unit u(Range + QStringLiteral("%1=%2").arg(56 + i).arg(threshold));
        u.Graph.PositionRelayMarkers();
        QCOMPARE(u.L().PicRelay[i].Left, left);
    }
}

void TestBasicGraphGeometry::PositionToDistance_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<double>("left");
    QTest::addColumn<int>("distance");

    QTest::newRow("left end is Min Range") << Range << 0.0 << 1000;
    QTest::newRow("Near Distance") << Range << 1920.0 << 2000;
    QTest::newRow("Far Distance") << Range << 4920.0 << 3000;
    QTest::newRow("right end is Max Range") << Range << 6840.0 << 5000;
    // The inverse of the relay scale. With Max Range 4000, 6830 maps to 3000 + 1910 * 1000 / 1920
    // = 3994.79, which rounds to 3995.
    QTest::newRow("drop limit, 3994.79 to 3995") << "24=1000 25=4000 28=2000 29=3000" << 6830.0 << 3995;
    // With Min Range 600 and Near 1560 one twip is worth 0.5, so these cases hit exact halves, and
    // ties round to the even neighbour.
    QTest::newRow("600.5 to the even 600") << "24=600 25=5000 28=1560 29=3000" << 1.0 << 600;
    QTest::newRow("601.5 to the even 602") << "24=600 25=5000 28=1560 29=3000" << 3.0 << 602;
}

void TestBasicGraphGeometry::PositionToDistance()
{
    QFETCH(QString, values);
    QFETCH(double, left);
    QFETCH(int, distance);

    Unit u(values);
    QCOMPARE(u.Graph.RelayPositionToDistance(left), distance);
}

void TestBasicGraphGeometry::UnmovedMarkerMapsBack_data()
{
    QTest::addColumn<QString>("values");
    QTest::newRow("even anchors") << Range + "56=1001 57=2999 58=4321 59=2000";
    QTest::newRow("odd anchors") << "24=613 25=41999 28=777 29=33331 56=700 57=777 58=33330 59=41998";
    QTest::newRow("Near = Far") << "24=600 25=9001 28=3000 29=3000 56=3000 57=2999 58=3001 59=601";
}

// Positions are kept as doubles, so the inverse gives back the threshold and a
// click on any marker finds nothing to write.
void TestBasicGraphGeometry::UnmovedMarkerMapsBack()
{
    QFETCH(QString, values);
    Unit u(values);
    u.Graph.PositionRelayMarkers();
    for (int i = 0; i < BasicGraphGeometry::RelayCount; ++i) {
        QCOMPARE(u.Graph.RelayPositionToDistance(u.L().PicRelay[i].Left), u.Halvo.ParamValue(56 + i));
        // A press and release with no move sends nothing.
        u.Graph.RelayMouseDown(i, true);
        u.Graph.RelayMouseUp(i, true);
    }
    QCOMPARE(u.Sent(), QStringList());
}

void TestBasicGraphGeometry::Drag_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<double>>("moves"); // pointer X inside the marker, one move each
    QTest::addColumn<double>("left");         // where the marker ends
    QTest::addColumn<QString>("caption");     // of the drag label, empty when it never showed
    QTest::addColumn<QStringList>("written");

    // Relay 1 On at 3586.67; 15 twips right is 3602 (to the nearest): 2504.6, written 2505.
    const QString relay1 = QStringLiteral("24=1000 25=5000 28=2000 29=2900 56=2500");
    QTest::newRow("a drag writes one value")
        << relay1 << 0 << QList<double>{15} << 3602.0 << "Relay 1 On\n25.05\"" << QStringList{"2505"};
    // Each move shifts the marker by its X from where the last one left it: 3602 + 15 = 3617, then
    // 3616.
    QTest::newRow("later moves start from the new place")
        << relay1 << 0 << QList<double>{15, 15, -1} << 3616.0 << "Relay 1 On\n25.09\"" << QStringList{"2509"};
    // Without a move the marker stays at 2500's place, 1920 + 3000 * 500 / 900.
    QTest::newRow("a click writes nothing")
        << relay1 << 0 << QList<double>{} << 1920 + 3000 * (500.0 / 900) << "" << QStringList();
    // Threshold 0 lies below Min Range and is drawn clamped at 0; a click there still writes
    // nothing.
    QTest::newRow("a threshold outside the range: a click writes nothing")
        << Range + "56=0" << 0 << QList<double>{} << 0.0 << "" << QStringList();
    // Relay 2 Off at Far Distance; the value is formatted as Relay 1 On.
    QTest::newRow("right end of the drop, 3994.79 to 3995")
        << "24=1000 25=4000 28=2000 29=3000 59=3000" << 3 << QList<double>{1910, 1911} << 6830.0
        << "Relay 2 Off\n39.95\"" << QStringList{"3995"};
    // From 4920 a shift of 1911 passes the 6830 drop limit, so the move is refused and the marker
    // stays.
    QTest::newRow("beyond the right end the marker stays")
        << "24=1000 25=4000 28=2000 29=3000 59=3000" << 3 << QList<double>{1911} << 4920.0 << "" << QStringList();
    // Relay 1 On's minimum 6.00" stands at 960 with Min Range 0 and Near Distance 12.00".
    QTest::newRow("left of the minimum the marker stays")
        << "24=0 25=5000 28=1200 29=3000 57=1200" << 1 << QList<double>{-961} << 1920.0 << "" << QStringList();
    // Exactly at 960 the move is taken, and 600 is written.
    QTest::newRow("at the minimum it moves")
        << "24=0 25=5000 28=1200 29=3000 57=1200" << 1 << QList<double>{-960} << 960.0 << "Relay 2 On\n6.00\""
        << QStringList{"600"};
    // The drop limit 162.25 rounds to 162, which maps back to 599.06: below the
    // threshold's own minimum, so its minimum is written.
    QTest::newRow("the write stays within the parameter's limits")
        << "24=0 25=9000 28=7100 29=8000 56=7100" << 0 << QList<double>{-1758} << 162.0 << "Relay 1 On\n5.99\""
        << QStringList{"600"};
}

void TestBasicGraphGeometry::Drag()
{
    QFETCH(QString, values);
    QFETCH(int, index);
    QFETCH(QList<double>, moves);
    QFETCH(double, left);
    QFETCH(QString, caption);
    QFETCH(QStringList, written);

    Unit u(values);
    u.Graph.PositionRelayMarkers();
    const BasicGraphLayout& l = u.L();

    // Neither another button nor a move without a press moves anything.
    u.Graph.RelayMouseMove(index, true, 100);
    u.Graph.RelayMouseDown(index, false);
    u.Graph.RelayMouseMove(index, false, 100);
    u.Graph.RelayMouseUp(index, false);
    QCOMPARE(u.Graph.RelayDragState(index), BasicGraphGeometry::DragState::None);
    // start is the clamped position that PositionRelayMarkers gave the marker.
    const double start = l.PicRelay[index].Left;

    u.Graph.RelayMouseDown(index, true);
    QCOMPARE(u.Graph.RelayDragState(index), BasicGraphGeometry::DragState::MouseDown);
    u.Graph.RelayMouseMove(index, false, 30); // another button held as well
    QCOMPARE(l.PicRelay[index].Left, start);
    for (double x : moves)
        u.Graph.RelayMouseMove(index, true, x);
    QCOMPARE(l.PicRelay[index].Left, left);
    QCOMPARE(l.LabelRelayDist.Visible, !caption.isEmpty());
    if (!caption.isEmpty()) {
        QCOMPARE(l.LabelRelayDistCaption, caption);
        QCOMPARE(l.LabelRelayDist.Left, left + 1560 - 337.5);
    }
    QCOMPARE(u.Sent(), QStringList()); // nothing while dragging

    // Release writes the drop once and leaves the state at MouseUp, not None.
    u.Graph.RelayMouseUp(index, true);
    QCOMPARE(u.Graph.RelayDragState(index), BasicGraphGeometry::DragState::MouseUp);
    QVERIFY(!l.LabelRelayDist.Visible);
    QCOMPARE(u.Values(), written);
    QCOMPARE(u.Sent(), written.isEmpty() ? QStringList() : QStringList{QString::number(56 + index)});
    QCOMPARE(l.PicRelay[index].Left, left); // stays where dropped
}

void TestBasicGraphGeometry::BrokenOffDragLeavesNothing()
{
    Unit u(Range + "56=2000");
    u.Graph.PositionRelayMarkers();
    // Before any drag, the tooltip names the relay and its threshold.
    QCOMPARE(u.Graph.RelayToolTip(0), QStringLiteral("Relay 1 On=20.00\""));

    u.Graph.RelayMouseDown(0, true);
    u.Graph.RelayMouseMove(0, true, 300);
    QVERIFY(u.L().LabelRelayDist.Visible);
    // Cancel returns the marker to 2000's place, 1920, and hides the label; the later release then
    // writes nothing.
    u.Graph.CancelRelayDrag();
    QVERIFY(!u.L().LabelRelayDist.Visible);
    QCOMPARE(u.L().PicRelay[0].Left, 1920.0);
    u.Graph.RelayMouseUp(0, true);
    QCOMPARE(u.Sent(), QStringList());
}

void TestBasicGraphGeometry::ValueBoxEditor()
{
    Unit u(Range + "39=0 36=0 37=1000 46=250");
    u.Graph.UpdateBasicDisplay();
    // Output 250 on a 0 to 1000 rise lies a quarter of the way up from 2160, at 1680, and the
    // frame sits 600 below that, at 2280.
    QCOMPARE(u.L().FrameManOutput.Top, 2280.0);

    // TabFrame(1) at 250, 325 in the main window; FrameGraphGroup at 0, 120 in it.
    QCOMPARE(u.Graph.ValueBoxEditorRect(4, 250, 325), QRectF(6370, 4405, 735, 285));
    // The Manual Output box follows its frame.
    QCOMPARE(u.Graph.ValueBoxEditorRect(8, 250, 325), QRectF(850, 3085, 735, 285));
}

// Only a core application is created. The layout is plain data, and the queued call in
// LayoutDuringTheNearDistanceWrite needs just an event loop.
QTEST_GUILESS_MAIN(TestBasicGraphGeometry)
#include "tst_BasicGraphGeometry.moc"
