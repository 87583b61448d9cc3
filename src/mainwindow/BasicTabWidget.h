#pragma once

#include "BasicGraphGeometry.h"
#include "BasicTabPictures.h"

#include <QWidget>

#include <array>

class ClassHalvo;
class QLabel;
class QLineEdit;
class QTimer;

// The Basic tab: shows BasicGraphGeometry's layout at 15 twips per pixel,
// painted by BasicTabPictures, keeps the value boxes and labels on their twip
// positions and forwards the relay markers' mouse events to the geometry.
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

    // Value box Index, where the tab opens its editor.
    QLineEdit* ValueBox(int Index) const { return TextParam[Index]; }
    // Where relay marker Index takes the mouse, in pixels of the tab; empty while hidden.
    QRect RelayMarkerArea(int Index) const { return RelayAreas[Index]; }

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
    void StackLabels();

    ClassHalvo& Halvo;
    BasicGraphGeometry Geometry;
    std::array<QLineEdit*, 9> TextParam{};
    std::array<QLabel*, 9> LabelParam{};
    QLabel* LabelMode = nullptr;
    QLabel* LabelRelayDist = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* WatchedWindow = nullptr;
    // The markers are drawn by the tab and take the mouse there, so a repaint
    // of the picture under them repaints no widget of theirs.
    std::array<QRect, BasicGraphGeometry::RelayCount> RelayAreas{};
    std::array<QString, BasicGraphGeometry::RelayCount> RelayToolTips{};
    int GrabbedRelay = -1;
    BasicTabPictures Pictures;
    // Boxes holding a new text that is not painted yet, one bit each.
    unsigned WaitingBoxes = 0;
    // Paints them when no tick comes.
    QTimer* TickFallback = nullptr;
};
