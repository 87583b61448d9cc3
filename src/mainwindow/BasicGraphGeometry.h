#pragma once

#include "UnitParams.h"

#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>

class ClassHalvo;

// A line in twips, relative to its container.
struct TwipLine
{
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    bool Visible = true;

    QLineF ToLine() const { return QLineF(X1, Y1, X2, Y2); }
    bool operator==(const TwipLine&) const = default;
};

// A frame, label, box or marker in twips, relative to its container.
struct TwipBox
{
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Visible = true;
    bool Enabled = true;

    QRectF ToRect() const { return QRectF(Left, Top, Width, Height); }
    bool operator==(const TwipBox&) const = default;
};

// Every element of the Basic tab's picture, named as on the form. Containers:
// FrameGraphGroup and FrameRange lie in TabFrame(1); FrameGraph, the labels and
// boxes 0 to 5, the axis ties, the legend and LabelRelayDist in FrameGraphGroup;
// the curve lines, guides, markers and PicRelay in FrameGraph; LabelParam(6),
// TextParam(6) and LineDistExt(1) in FrameActualDist; LabelParam(7),
// TextParam(7) and LineVoltExt(1) in FrameOutputVoltage; LabelParam(8),
// TextParam(8) and LineManual in FrameManOutput; FrameTransducer, FrameHalvo
// and FrameTarget in FrameRange; HalvoLine in FrameHalvo; ShapeTarget and
// LabelTarget in FrameTarget; LineRelay(i) in PicRelay(i).
struct BasicGraphLayout
{
    TwipBox FrameGraphGroup;
    TwipBox FrameGraph;
    TwipLine Line0V;
    TwipLine LineLinearSlope;
    TwipLine Line10V;
    // Element 0 is the hidden template; the diameter curve is elements 1 to 99.
    QVector<TwipLine> LineHyperbolic;
    std::array<TwipLine, 2> LineNearDistExt;
    std::array<TwipLine, 2> LineFarDistExt;
    std::array<TwipLine, 2> LineDistExt;
    std::array<TwipLine, 2> LineVoltExt;
    TwipLine LineMinRange;
    TwipLine LineMaxRange;
    TwipBox FrameActualDist;
    TwipBox FrameOutputVoltage;
    TwipBox FrameManOutput;
    TwipLine LineManual;
    std::array<TwipBox, 9> LabelParam;
    std::array<TwipBox, 9> TextParam;
    TwipBox LabelMode;
    TwipBox FrameRange;
    TwipBox FrameTransducer;
    TwipBox FrameHalvo;
    TwipLine HalvoLine;
    TwipBox FrameTarget;
    TwipBox ShapeTarget;
    TwipBox LabelTarget;
    std::array<TwipBox, 4> PicRelay;
    std::array<TwipLine, 4> LineRelay;
    TwipBox LabelRelayDist;
    QString LabelRelayDistCaption;
    TwipBox Label2;
    TwipBox Label3;
    TwipLine Line1;
    TwipLine Line2;

    bool operator==(const BasicGraphLayout&) const = default;
};

// The Basic tab's graph of output voltage against distance, the sound-pulse
// picture and the relay-threshold markers, in twips and without widgets. The
// widget paints Layout() at 15 twips per pixel, runs UpdateBasicDisplay on its
// 50 ms timer and forwards the markers' mouse events here.
class BasicGraphGeometry
{
public:
    static constexpr int RelayCount = 4;
    // Parameter number of each value box TextParam(0) to TextParam(8).
    static constexpr std::array<int, 9> TextParamTags = {
        UnitParams::ParamFarVoltage,     UnitParams::ParamNearVoltage,    UnitParams::ParamMinRange,
        UnitParams::ParamNearDistance,   UnitParams::ParamFarDistance,    UnitParams::ParamMaxRange,
        UnitParams::ParamActualDistance, UnitParams::ParamOutputVoltage, UnitParams::ParamManualOutput,
    };
    static const std::array<const char*, 9> LabelParamCaptions;
    static const std::array<const char*, RelayCount> RelayDesignToolTips;

    // Anchors of the distance axis in FrameGraph.
    static constexpr double NearX = 1920;
    static constexpr double FarX = 4920;
    static constexpr double RelayRightX = 6840;

    enum class DragState { None, MouseDown, MouseUp };

    explicit BasicGraphGeometry(ClassHalvo& Model);

    const BasicGraphLayout& Layout() const { return L; }

    // One tick of the 50 ms timer: pulse, echo, orientation and both markers.
    void UpdateBasicDisplay();
    // Visibility for the operating mode, the diameter curve (and the write of
    // the derived Near Distance it needs), then the relay markers.
    void ApplyModeLayout();
    void PositionRelayMarkers();

    // Axis mappings with the model's current range and distances.
    double DistanceToX(double Distance, double RightEnd) const;
    double VoltageToY(double Voltage) const;
    // Left of a relay marker back to the distance it stands for.
    qint32 RelayPositionToDistance(double Left) const;
    // The leftmost Left a marker may be dragged to.
    double RelayMinLeft() const;
    // The rightmost: the marker stays inside the graph.
    double RelayMaxLeft() const;

    // Mouse on marker Index (0 to 3). X is the pointer inside the marker in
    // twips; LeftButtonAlone the button state of a move.
    void RelayMouseDown(int Index, bool LeftButton);
    void RelayMouseMove(int Index, bool LeftButtonAlone, double X);
    void RelayMouseUp(int Index, bool LeftButton);
    // A drag broken off (lost grab, a message box): nothing is written, the
    // marker returns and the label goes.
    void CancelRelayDrag();
    // The tooltip a move over marker Index shows: its parameter's name and value.
    QString RelayToolTip(int Index) const;
    DragState RelayDragState(int Index) const { return Drag[Index].State; }

    // Where Text1 opens over value box Index, in twips of the main window, given
    // where TabFrame(1) stands in it.
    QRectF ValueBoxEditorRect(int Index, double TabFrameLeft, double TabFrameTop) const;

    // Animation state (tests and the widget's repaint decision).
    int Step() const { return PulseStep; }
    bool Outbound() const { return PulseOutbound; }

private:
    struct RelayDrag
    {
        DragState State = DragState::None;
        double LeftAtPress = 0;
    };

    void ClearHyperbolicCurve();
    void DrawHyperbolicCurve();
    void ApplyOrientation();

    ClassHalvo& Halvo;
    BasicGraphLayout L;
    int PulseStep = 0;
    bool PulseOutbound = false;
    // Counts layouts, so one that waited on the model's write can tell that a
    // later one has run meanwhile.
    quint64 LayoutGeneration = 0;
    std::array<RelayDrag, RelayCount> Drag;
};
