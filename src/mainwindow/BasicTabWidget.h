#pragma once

#include "BasicGraphGeometry.h"

#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <array>

class ClassHalvo;
class QLabel;
class QLineEdit;
class QTimer;

// The Basic tab's picture: paints BasicGraphGeometry's layout at 15 twips per
// pixel, keeps the value boxes and labels on their twip positions and forwards
// the relay markers' mouse events to the geometry.
class BasicTabWidget : public QWidget
{
    Q_OBJECT
public:
    BasicTabWidget(ClassHalvo& Halvo, QWidget* Parent);

    BasicGraphGeometry& Graph() { return Geometry; }

    // The geometry's steps, each followed by moving the controls and a repaint.
    void UpdateBasicDisplay();
    void ApplyModeLayout();
    void PositionRelayMarkers();
    // Texts of the value boxes and the mode label from the model. A box's new
    // text is painted with the next display tick.
    void UpdateValueBoxes();
    void UpdateValueBox(int Index);
    // The Manual Output box, which the Checkout tab's refresh keeps up to date too.
    static constexpr int ManualOutputBox = 8;
    // Where the editor opens over value box Index, in pixels of EditorParent.
    QRect ValueBoxEditorRect(int Index, const QWidget* EditorParent) const;

    // Moves and shows the controls as the layout says.
    void SyncControls();

    std::array<QLineEdit*, 9> TextParam{};
    std::array<QLabel*, 9> LabelParam{};
    // Where relay marker Index takes the mouse, in pixels of the tab; empty while hidden.
    QRect RelayMarkerArea(int Index) const { return RelayAreas[Index]; }
    QLabel* LabelMode = nullptr;
    QLabel* LabelRelayDist = nullptr;

Q_SIGNALS:
    // Any key pressed in value box Index.
    void TextParamKeyDown(int Index, int Key);
    void TextParamLostFocus(int Index);

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // The relay marker under Pos, the top one where they meet, or -1.
    int RelayAt(const QPoint& Pos) const;
    void RelayMouseDown(int Index, Qt::MouseButton Button);
    void RelayMouseMove(int Index, Qt::MouseButtons Buttons, double PointerX);
    void RelayMouseUp(int Index, Qt::MouseButton Button);
    void CancelRelayDrag();
    void FitValueBoxes();
    // Lets the boxes whose new texts wait for the tick repaint.
    void ReleaseWaitingBoxes();
    // Moves the controls without repainting the picture.
    void PlaceControls();
    // The caption and box of one value, in its frame when it has one.
    void PlaceValueControls(int Index);
    // Whether a tick changed only the pulse and what follows the live values.
    static bool OnlyLiveElementsDiffer(const BasicGraphLayout& Before, const BasicGraphLayout& After);
    // Where those changes are painted, before and after, in pixels of the tab.
    static QRegion MovedRegion(const BasicGraphLayout& Before, const BasicGraphLayout& After);
    void StackLabels();

    ClassHalvo& Halvo;
    BasicGraphGeometry Geometry;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* WatchedWindow = nullptr;
    // The markers are drawn by the tab and take the mouse there, so a repaint
    // of the picture under them repaints no widget of theirs.
    std::array<QRect, BasicGraphGeometry::RelayCount> RelayAreas{};
    std::array<QString, BasicGraphGeometry::RelayCount> RelayToolTips{};
    int GrabbedRelay = -1;
    QStaticText TargetCaption;
    // The target's disc for the sizes in pixels it takes as it moves (its
    // rounding may add a pixel), drawn once instead of at every read.
    std::array<QPixmap, 2> TargetDiscs;
    const QPixmap& TargetDisc(const QSize& Size);
    // The graph's frame and curve, which change with the parameters but not
    // with the live values: drawn once, placed by every read that crosses them.
    struct GraphBackdrop
    {
        struct Look
        {
            QRectF Frame;
            QList<QLineF> Curve;
            QColor Edge;
            QColor Fill;
            qreal Ratio = 0;

            bool operator==(const Look&) const = default;
        } Key;
        QRect At;
        QPixmap Picture;
    };
    GraphBackdrop Backdrop;
    const GraphBackdrop& UpToDateBackdrop(const BasicGraphLayout& Layout);
    // Boxes holding a new text that is not painted yet, one bit each.
    unsigned WaitingBoxes = 0;
    // Paints them when no tick comes.
    QTimer* TickFallback = nullptr;
};
