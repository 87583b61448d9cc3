/*
 * Computes, in twips, where each element of the Basic tab's picture stands from the model's
 * parameters, and handles dragging of the four relay-threshold markers. The constructor sets the
 * design layout. ApplyModeLayout sets visibility for the operating mode, builds the diameter curve
 * and places the markers. UpdateBasicDisplay advances the pulse on each tick and moves the target
 * and the actual-distance and output-voltage frames. A marker drag runs RelayMouseDown,
 * RelayMouseMove and RelayMouseUp in that order, keeps its state in Drag and writes the threshold
 * on release; CancelRelayDrag undoes an unfinished one. Every result is kept in L.
 */
#include "BasicGraphGeometry.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "UnitParams.h"
#include "ValueCommitRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace UnitParams;

namespace {


// The two levels of the curve, bottom and top of the graph.
constexpr double LowY = 2160;
constexpr double HighY = 240;
// The pulse's positions along its path run from 0 to PulseSteps - 1.
constexpr int PulseSteps = 16;
// With 100 points, the curve has 99 segments after the template line.
constexpr int CurvePoints = 100;

TwipBox Box(double Left, double Top, double Width, double Height)
{
    return TwipBox{Left, Top, Width, Height, true, true};
}

TwipLine Line(double X1, double Y1, double X2, double Y2)
{
    return TwipLine{X1, Y1, X2, Y2, true};
}

// The rounded 64-bit value is clamped to the qint32 range, so a distance far off the axis, such as
// 1e10, becomes 2147483647 instead of overflowing the cast.
qint32 ToInt32(double Value)
{
    return static_cast<qint32>(std::clamp<qint64>(Global::RoundHalfEven(Value), std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

// Within Low and High; a row with its limits crossed still gives one of them.
qint32 WithinLimits(qint32 Value, qint32 Low, qint32 High)
{
    // The max is taken first, so with Low 10 and High 5 a value of 7 becomes 10 and then 5:
    // crossed limits give High.
    return std::min(std::max(Value, Low), High);
}

// The four values the distance axis ties to fixed x positions.
struct DistanceAnchors
{
    double MinRange;
    double Near;
    double Far;
    double MaxRange;
};

DistanceAnchors Anchors(const ClassHalvo& Halvo)
{
    const auto value = [&](int Tag) { return static_cast<double>(Halvo.ParamValue(Tag)); };
    return {value(ParamMinRange), value(ParamNearDistance), value(ParamFarDistance), value(ParamMaxRange)};
}

} // namespace

// The captions follow the order of TextParamTags, one per value box.
const std::array<const char*, 9> BasicGraphGeometry::LabelParamCaptions = {
    "Far Voltage", "Near Voltage",    "Min Range",      "Near Distance", "Far Distance",
    "Max Range",   "Actual Distance", "Output Voltage", "Manual Output"};

const std::array<const char*, BasicGraphGeometry::RelayCount> BasicGraphGeometry::RelayDesignToolTips = {
    "Relay 1 On Threshold", "Relay 2 On Threshold", "Relay 1 Off Threshold", "Relay 2 Off Threshold"};

BasicGraphGeometry::BasicGraphGeometry(ClassHalvo& Model)
    : Halvo(Model)
{
    L.FrameGraphGroup = Box(0, 120, 9855, 4335);
    L.FrameGraph = Box(1560, 1080, 6855, 2295);
    // The curve pieces are: flat at LowY up to NearX, the slope from NearX to FarX, and flat at
    // HighY from FarX to RelayRightX. ApplyOrientation may swap the two levels in Distance mode.
    L.Line0V = Line(0, LowY, NearX, LowY);
    L.LineLinearSlope = Line(NearX, LowY, FarX, HighY);
    L.Line10V = Line(FarX, HighY, RelayRightX, HighY);
    TwipLine curveTemplate;
    curveTemplate.Visible = false;
    // The vector starts with the hidden template alone; DrawHyperbolicCurve appends copies of it
    // as segments.
    L.LineHyperbolic = {curveTemplate};
    L.LineNearDistExt = {Line(NearX, 90, NearX, 2275), Line(3480, 3360, 3480, 3840)};
    L.LineFarDistExt = {Line(FarX, 90, FarX, 2275), Line(6480, 3360, 6480, 3840)};
    L.LineDistExt = {Line(3480, 0, 3480, 2280), Line(600, 480, 600, 1080)};
    L.LineVoltExt = {Line(6840, 1200, 0, 1200), Line(240, 480, 0, 480)};
    L.LineMinRange = Line(1560, 3360, 1560, 3840);
    L.LineMaxRange = Line(8385, 3360, 8385, 3840);
    L.FrameActualDist = Box(4440, 240, 1215, 855);
    L.FrameOutputVoltage = Box(8400, 1800, 1215, 735);
    L.FrameManOutput = Box(360, 1800, 1215, 855);
    L.LineManual = Line(840, 480, 1200, 480);
    L.LabelParam = {Box(480, 960, 975, 255),  Box(480, 2880, 975, 255),   Box(1080, 3720, 975, 255),
                    Box(2880, 3720, 1095, 255), Box(6000, 3720, 975, 255), Box(7920, 3720, 975, 255),
                    Box(0, 0, 1215, 255),      Box(240, -30, 735, 735),   Box(0, 120, 1215, 255)};
    L.TextParam = {Box(600, 1200, 735, 285), Box(600, 3120, 735, 285), Box(1200, 3960, 735, 285),
                   Box(3120, 3960, 735, 285), Box(6120, 3960, 735, 285), Box(8040, 3960, 735, 285),
                   Box(240, 240, 735, 285),  Box(240, 360, 735, 285),  Box(240, 360, 735, 285)};
    // Actual Distance and Output Voltage are shown, never edited.
    L.TextParam[6].Enabled = false;
    L.TextParam[7].Enabled = false;
    L.LabelMode = Box(120, 240, 2295, 255);
    L.FrameRange = Box(0, 4440, 9855, 1575);
    L.FrameTransducer = Box(25, 720, 495, 495);
    L.FrameHalvo = Box(600, 120, 4305, 1335);
    L.HalvoLine = Line(0, 600, 0, 840);
    L.FrameTarget = Box(4800, 240, 1215, 1215);
    L.ShapeTarget = Box(0, 0, 1095, 1095);
    L.LabelTarget = Box(0, 450, 1095, 195);
    const std::array<double, RelayCount> designLefts = {120, 5400, 480, 5880};
    for (int i = 0; i < RelayCount; ++i) {
        // Each marker is 25 twips wide with its line at its middle, 12.5 twips in;
        // PositionRelayMarkers replaces these Left values.
        L.PicRelay[i] = Box(designLefts[i], 100, 25, 2175);
        L.LineRelay[i] = Line(12.5, 0, 12.5, 2175);
    }
    L.LabelRelayDist = Box(4680, 3360, 675, 195);
    L.LabelRelayDist.Visible = false;
    L.Label2 = Box(8280, 240, 360, 195);
    L.Label3 = Box(8280, 480, 360, 195);
    L.Line1 = Line(8640, 360, 9720, 360);
    L.Line2 = Line(8640, 600, 9720, 600);
}

double BasicGraphGeometry::DistanceToX(double Distance, double RightEnd) const
{
    const DistanceAnchors a = Anchors(Halvo);
    // The mapping has three pieces, each through Global::Interpolate: MinRange to Near onto 0 to
    // NearX, Near to Far onto NearX to FarX, and Far to MaxRange onto FarX to RightEnd. A distance
    // outside MinRange to MaxRange uses the first or last piece.
    if (Distance < a.Near)
        return Global::Interpolate(Distance, a.MinRange, a.Near, 0, NearX);
    if (Distance <= a.Far)
        return Global::Interpolate(Distance, a.Near, a.Far, NearX, FarX);
    return Global::Interpolate(Distance, a.Far, a.MaxRange, FarX, RightEnd);
}

double BasicGraphGeometry::VoltageToY(double Voltage) const
{
    const double p36 = Halvo.ParamValue(ParamNearVoltage);
    const double p37 = Halvo.ParamValue(ParamFarVoltage);
    // Reading from the slope line makes these ends follow ApplyOrientation's swap.
    const double yNear = L.LineLinearSlope.Y1;
    const double yFar = L.LineLinearSlope.Y2;
    // Either way the Near voltage maps to yNear and the Far voltage to yFar; the branch only puts
    // the lower voltage first. For example, Near 10 and Far 2 go in as 2 to 10 onto yFar to yNear.
    if (p37 <= p36)
        return Global::Interpolate(Voltage, p37, p36, yFar, yNear);
    return Global::Interpolate(Voltage, p36, p37, yNear, yFar);
}

qint32 BasicGraphGeometry::RelayPositionToDistance(double Left) const
{
    const DistanceAnchors a = Anchors(Halvo);
    double d;
    // This is the reverse of DistanceToX with RelayRightX as the right end, the same end
    // PositionRelayMarkers uses.
    if (Left < NearX)
        d = Global::Interpolate(Left, 0, NearX, a.MinRange, a.Near);
    else if (Left <= FarX)
        d = Global::Interpolate(Left, NearX, FarX, a.Near, a.Far);
    else
        d = Global::Interpolate(Left, FarX, RelayRightX, a.Far, a.MaxRange);
    return ToInt32(d);
}

double BasicGraphGeometry::RelayMinLeft() const
{
    // The minimum of Relay 1 On bounds all four markers.
    return static_cast<double>(Global::RoundHalfEven(
        Global::Interpolate(Halvo.ParamMin(ParamRelay1On), Halvo.ParamValue(ParamMinRange),
                            Halvo.ParamValue(ParamNearDistance), L.Line0V.X1, L.Line0V.X2)));
}

double BasicGraphGeometry::RelayMaxLeft() const
{
    // With the design sizes this is 6855 - 25 = 6830, where the marker's right edge meets the
    // graph's.
    return L.FrameGraph.Width - L.PicRelay[0].Width;
}

void BasicGraphGeometry::UpdateBasicDisplay()
{
    const double centre = static_cast<double>(Global::RoundHalfEven(L.FrameHalvo.Height / 2));
    TwipLine& pulse = L.HalvoLine;
    // X spans 0 to Width - 20 over steps 0 to 15, taken from the step before this tick's advance;
    // each tick the line grows 15 twips at both ends.
    pulse.X1 = (L.FrameHalvo.Width - 20) * PulseStep / 15.0;
    pulse.X2 = pulse.X1;
    pulse.Y1 -= 15;
    pulse.Y2 += 15;

    // Outbound, the step climbs to 16, is held at 15 and turns back; inbound, it falls to -1, is
    // held at 0 and sets out again with a visible 120-twip line. Steps 15 and 0 are each drawn on
    // two ticks, and the initial inbound step 0 makes the first tick take this reset.
    PulseStep += PulseOutbound ? 1 : -1;
    if (PulseStep >= PulseSteps) {
        PulseStep = PulseSteps - 1;
        PulseOutbound = false;
    } else if (PulseStep <= -1) {
        PulseStep = 0;
        PulseOutbound = true;
        pulse.Y1 = centre - 60;
        pulse.Y2 = centre + 60;
        pulse.Visible = true;
    }

    // Without an echo, the pulse hides once it turns back and shows again at the next reset.
    if (Halvo.ParamValue(ParamEchoStatus) != 1) {
        // Without an echo nothing comes back.
        L.FrameTarget.Visible = false;
        if (!PulseOutbound)
            pulse.Visible = false;
    } else {
        L.FrameTarget.Visible = true;
        pulse.Visible = true;
    }

    // Reorienting on every tick follows a change of the two voltages without a new mode layout.
    if (Halvo.ParamValue(ParamMode) == ModeDistance)
        ApplyOrientation();

    // Here the right end is the graph's width, not RelayRightX as for the markers.
    const double x = DistanceToX(Halvo.ParamValue(ParamActualDistance), L.FrameGraph.Width);
    L.LineDistExt[0].X1 = x;
    L.LineDistExt[0].X2 = x;
    L.LineDistExt[0].Y2 = L.FrameGraph.Height;
    // This centres the frame on x in FrameGraphGroup coordinates: x 1920 gives 1920 + 1560 - 607.5
    // + 7 = 2879.5.
    L.FrameActualDist.Left = x + L.FrameGraph.Left - L.FrameActualDist.Width / 2 + 7;

    const double y = VoltageToY(Halvo.ParamValue(ParamOutputVoltage));
    L.LineVoltExt[0].X1 = 0;
    L.LineVoltExt[0].Y1 = y;
    L.LineVoltExt[0].X2 = L.FrameGraph.Width;
    L.LineVoltExt[0].Y2 = y;
    // The frame's inner dotted line continues the marker.
    L.FrameOutputVoltage.Top = y + L.FrameGraph.Top - L.LineVoltExt[1].Y1;
    // With y 1200, both frames get 1200 + 1080 - 480 = 1800, their design Top.
    L.FrameManOutput.Top = L.FrameOutputVoltage.Top;

    // FrameRange and FrameGraphGroup both stand at Left 0, so adding FrameGraph.Left puts the
    // target under x. For example, x 1920 gives the target Left 3480 and FrameHalvo a width of
    // 2880.
    L.FrameTarget.Left = x + L.FrameGraph.Left;
    L.FrameHalvo.Width = L.FrameTarget.Left - L.FrameHalvo.Left;
}

// Distance mode: the box of the higher voltage stands at the top.
void BasicGraphGeometry::ApplyOrientation()
{
    const bool falling = Halvo.ParamValue(ParamFarVoltage) < Halvo.ParamValue(ParamNearVoltage);
    const double nearY = falling ? HighY : LowY;
    const double farY = falling ? LowY : HighY;
    L.Line0V.Y1 = L.Line0V.Y2 = nearY;
    L.Line10V.Y1 = L.Line10V.Y2 = farY;
    L.LineLinearSlope.Y1 = nearY;
    L.LineLinearSlope.Y2 = farY;
    // The Far and Near labels and boxes swap with the levels, so each stays by its end of the
    // slope.
    L.LabelParam[0].Top = falling ? 2880 : 960;
    L.LabelParam[1].Top = falling ? 960 : 2880;
    L.TextParam[0].Top = falling ? 3120 : 1200;
    L.TextParam[1].Top = falling ? 1200 : 3120;
}

void BasicGraphGeometry::ApplyModeLayout()
{
    // The generation is taken before the write that may run events, so a nested call raises
    // LayoutGeneration and this one notices it.
    const quint64 generation = ++LayoutGeneration;
    const int mode = Halvo.ParamValue(ParamMode);
    const bool farVoltage = mode == ModeDistance || mode == ModeDiameter;
    const bool nearVoltage = mode == ModeDistance;
    L.LabelParam[0].Visible = L.TextParam[0].Visible = farVoltage;
    L.LabelParam[1].Visible = L.TextParam[1].Visible = nearVoltage;
    L.FrameManOutput.Visible = mode == ModeManual;
    L.Line0V.Visible = mode == ModeDistance;
    L.LineLinearSlope.Visible = mode == ModeDistance;
    L.Line10V.Visible = mode == ModeDistance || mode == ModeDiameter;

    // ClearHyperbolicCurve re-enables box 3, so disabling Near Distance has to follow it; in this
    // mode that value is derived and written here.
    if (mode == ModeDiameter) {
        ClearHyperbolicCurve();
        L.TextParam[3].Enabled = false;
        ValueCommitRules::WriteDerivedNearDistance(Halvo);
        // While connected the write waits for the line with events running; a
        // layout that ran meanwhile is the newer one and has finished.
        if (generation != LayoutGeneration)
            return;
        // The early return above also skips PositionRelayMarkers, which is left to the newer
        // layout.
        DrawHyperbolicCurve();
    } else {
        ClearHyperbolicCurve();
    }
    PositionRelayMarkers();
}

void BasicGraphGeometry::ClearHyperbolicCurve()
{
    L.LineHyperbolic.resize(1);
    L.TextParam[3].Enabled = true;
}

// From the left end of Line10V at the core toward the level of Line0V by the
// fraction 1 - core / D, then flat to the left edge.
void BasicGraphGeometry::DrawHyperbolicCurve()
{
    const float core = static_cast<float>(Halvo.ParamValue(ParamCoreDiameter) / 100.0);
    const float max = static_cast<float>(Halvo.ParamValue(ParamMaxDiameter) / 100.0);
    // Core equal to Max gives the flat line at the level of Line10V; only both
    // at 0 (0 / 0 at every point) leaves the graph without a curve.
    const float increment = (max - core) / 100.0f;

    std::array<QPointF, CurvePoints> points;
    points[0] = QPointF(L.Line10V.X1, L.Line10V.Y1);
    // Points 1 to 98 step x by i / 100 from Line10V's left end toward Line0V's right end. Core 2
    // and max 4 give an increment of 0.02; at i = 50, d is 3 and the fraction is 1/3. A core of 0
    // keeps the fraction at 1, the Line0V level.
    for (int i = 1; i < CurvePoints - 1; ++i) {
        const float d = static_cast<float>(i) * increment + core;
        // Returning here leaves the cleared curve, since nothing has been appended yet.
        if (d == 0.0f)
            return;
        const float fraction = 1.0f - core / d;
        if (!std::isfinite(fraction))
            return;
        points[i] = QPointF(Global::Interpolate(i, 0, CurvePoints, L.Line10V.X1, L.Line0V.X2),
                            Global::Interpolate(fraction, 0, 1, L.Line10V.Y1, L.Line0V.Y1));
    }
    // The last point drops to the left edge at point 98's height.
    points[CurvePoints - 1] = QPointF(0, points[CurvePoints - 2].y());

    // A copy: appending moves the vector's elements.
    const TwipLine templ = L.LineHyperbolic[0];
    L.LineHyperbolic.reserve(CurvePoints);
    // The 99 segments join consecutive points and, with the template, fill the 100 reserved
    // elements.
    for (int i = 1; i < CurvePoints; ++i) {
        TwipLine segment = templ;
        segment.X1 = points[i - 1].x();
        segment.Y1 = points[i - 1].y();
        segment.X2 = points[i].x();
        segment.Y2 = points[i].y();
        segment.Visible = true;
        L.LineHyperbolic.append(segment);
    }
}

void BasicGraphGeometry::PositionRelayMarkers()
{
    for (int i = 0; i < RelayCount; ++i)
        L.PicRelay[i].Left = DistanceToX(Halvo.ParamValue(ParamRelay1On + i), L.Line10V.X2);
}

void BasicGraphGeometry::RelayMouseDown(int Index, bool LeftButton)
{
    Q_ASSERT(Index >= 0 && Index < RelayCount);
    if (!LeftButton)
        return;
    // The start position lets an unmoved release skip the write and lets a cancel restore the
    // marker.
    Drag[Index].State = DragState::MouseDown;
    Drag[Index].LeftAtPress = L.PicRelay[Index].Left;
}

void BasicGraphGeometry::RelayMouseMove(int Index, bool LeftButtonAlone, double X)
{
    Q_ASSERT(Index >= 0 && Index < RelayCount);
    // The move acts only after a press on this marker while the left button alone is held.
    if (Drag[Index].State != DragState::MouseDown || !LeftButtonAlone)
        return;
    TwipBox& marker = L.PicRelay[Index];
    // The marker's left edge jumps under the pointer; beyond the ends it stays.
    const double newLeft = static_cast<double>(Global::RoundHalfEven(marker.Left + X));
    if (newLeft < RelayMinLeft() || newLeft > RelayMaxLeft())
        return;
    marker.Left = newLeft;

    const qint32 distance = RelayPositionToDistance(newLeft);
    L.LabelRelayDist.Visible = true;
    // Every marker's distance is formatted as Relay 1 On's, and the label is centred on the marker
    // in FrameGraphGroup coordinates.
    L.LabelRelayDistCaption = Halvo.ParamName(ParamRelay1On + Index) + QLatin1Char('\n') +
                              Halvo.FormatRaw(distance, ParamRelay1On);
    L.LabelRelayDist.Left = newLeft + L.FrameGraph.Left - L.LabelRelayDist.Width / 2;
}

void BasicGraphGeometry::RelayMouseUp(int Index, bool LeftButton)
{
    Q_ASSERT(Index >= 0 && Index < RelayCount);
    if (!LeftButton)
        return;
    // A release without a matching press still ends the drag but writes nothing.
    const bool pressed = Drag[Index].State == DragState::MouseDown;
    Drag[Index].State = DragState::MouseUp;
    // Gone before the write, which may wait with events (and repaints) running.
    L.LabelRelayDist.Visible = false;
    // A click that moved nothing writes nothing: the position of a threshold
    // outside the range (or rounded) would not give back its value.
    if (!pressed || L.PicRelay[Index].Left == Drag[Index].LeftAtPress)
        return;
    const int tag = ParamRelay1On + Index;
    Halvo.SetParamValue(tag, WithinLimits(RelayPositionToDistance(L.PicRelay[Index].Left), Halvo.ParamMin(tag),
                                          Halvo.ParamMax(tag)));
}

void BasicGraphGeometry::CancelRelayDrag()
{
    for (int i = 0; i < RelayCount; ++i) {
        if (Drag[i].State != DragState::MouseDown)
            continue;
        // Nothing was written, so the marker goes back to its threshold.
        L.PicRelay[i].Left = Drag[i].LeftAtPress;
        Drag[i].State = DragState::MouseUp;
    }
    L.LabelRelayDist.Visible = false;
}

QString BasicGraphGeometry::RelayToolTip(int Index) const
{
    Q_ASSERT(Index >= 0 && Index < RelayCount);
    const int tag = ParamRelay1On + Index;
    return Halvo.ParamName(tag) + QLatin1Char('=') + Halvo.FormatRaw(Halvo.ParamValue(tag), tag);
}

QRectF BasicGraphGeometry::ValueBoxEditorRect(int Index, double TabFrameLeft, double TabFrameTop) const
{
    Q_ASSERT(Index >= 0 && Index < static_cast<int>(L.TextParam.size()));
    const TwipBox& box = L.TextParam[Index];
    // Boxes 0 to 5 lie in FrameGraphGroup. Box 7, with FrameOutputVoltage at Top 1800, gets top
    // 360 + TabFrameTop + 120 + 1800.
    double left = box.Left + TabFrameLeft + L.FrameGraphGroup.Left;
    double top = box.Top + TabFrameTop + L.FrameGraphGroup.Top;
    // The boxes of the three moving frames follow their frame.
    const TwipBox* frame = Index == 6 ? &L.FrameActualDist
                         : Index == 7 ? &L.FrameOutputVoltage
                         : Index == 8 ? &L.FrameManOutput
                                      : nullptr;
    if (frame) {
        left += frame->Left;
        top += frame->Top;
    }
    return QRectF(left, top, box.Width, box.Height);
}
