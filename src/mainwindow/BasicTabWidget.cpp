#include "BasicTabWidget.h"

#include "ClassHalvo.h"
#include "TextBoxFunctions.h"
#include "TextFit.h"
#include "UnitParams.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr double Tw = UnitParams::TwipsPerPixel;
// A marker is drawn 25 twips wide; it is grabbed a few pixels either side of its line.
constexpr int MarkerGrabWidth = 7;
// The controls stand on the pixels the picture is drawn on.
constexpr auto Px = &BasicTabPictures::Px;
constexpr auto PixelRect = &BasicTabPictures::PixelRect;

// A caption keeps its centre and top but grows to the size its text needs in
// the font at hand.
QRect Widened(const QRect& Design, const QLabel* Label)
{
    if (Label->wordWrap())
        return Design;
    const QSize text = Label->sizeHint();
    const int width = std::max(Design.width(), text.width());
    return QRect(Design.center().x() + 1 - width / 2, Design.top(), width, std::max(Design.height(), text.height()));
}

} // namespace

BasicTabWidget::BasicTabWidget(ClassHalvo& Model, QWidget* Parent)
    : QWidget(Parent)
    , Halvo(Model)
    , Geometry(Model)
    , Pictures(*this)
{
    setObjectName(QStringLiteral("BasicTab"));
    // The relay markers are areas of the tab: it follows the pointer over them.
    setMouseTracking(true);
    // Opaque, so a repaint of the picture does not repaint the frames and the
    // window behind it first.
    setAutoFillBackground(true);
    const BasicGraphLayout& l = Geometry.Layout();
    setMinimumSize(Px(l.FrameGraphGroup.Width), Px(l.FrameRange.Top + l.FrameRange.Height));

    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i) {
        const QString tag = QString::number(BasicGraphGeometry::TextParamTags[i]);
        const QString caption = QString::fromLatin1(BasicGraphGeometry::LabelParamCaptions[i]);
        LabelParam[i] = BasicTabPictures::NewCaption(caption, this);
        LabelParam[i]->setObjectName(QStringLiteral("LabelParam%1").arg(i));
        LabelParam[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Only the tall Output Voltage caption is laid out over two lines.
        LabelParam[i]->setWordWrap(i == 7);
        LabelParam[i]->setToolTip(QStringLiteral("Tag=") + tag);
        TextParam[i] = new QLineEdit(this);
        TextParam[i]->setObjectName(QStringLiteral("TextParam%1").arg(i));
        TextParam[i]->setAlignment(Qt::AlignCenter);
        // Editing happens in the main window's editor opened over the box.
        TextParam[i]->setReadOnly(true);
        // Opaque in the tab's own colour, which its rounded corners showed
        // anyway: a new value repaints the box alone, not what lies behind it.
        TextParam[i]->setBackgroundRole(QPalette::Window);
        TextParam[i]->setAutoFillBackground(true);
        TextParam[i]->installEventFilter(this);
    }
    // A child made after the boxes, so it outlives them.
    QStyle* boxStyle = BasicTabPictures::NewValueBoxStyle();
    boxStyle->setParent(this);
    for (QLineEdit* box : TextParam)
        box->setStyle(boxStyle);
    LabelMode = new QLabel(this);
    LabelMode->setObjectName(QStringLiteral("LabelMode"));
    LabelMode->setToolTip(QStringLiteral("Tag=%1").arg(UnitParams::ParamMode));
    Label2 = new QLabel(QStringLiteral("On"), this);
    Label3 = new QLabel(QStringLiteral("Off"), this);
    for (int i = 0; i < BasicGraphGeometry::RelayCount; ++i)
        RelayToolTips[i] = QString::fromLatin1(BasicGraphGeometry::RelayDesignToolTips[i]);
    LabelRelayDist = new QLabel(this);
    LabelRelayDist->setObjectName(QStringLiteral("LabelRelayDist"));
    LabelRelayDist->setAlignment(Qt::AlignCenter);
    LabelRelayDist->setAutoFillBackground(true);
    StackLabels();
    TickFallback = new QTimer(this);
    TickFallback->setSingleShot(true);
    TickFallback->setInterval(100);
    connect(TickFallback, &QTimer::timeout, this, &BasicTabWidget::ReleaseWaitingBoxes);
    SyncControls();
    FitValueBoxes();
}

// Labels the layout lets overlap (the moving Actual Distance caption meets the
// mode label and the legend) are opaque, so the front one covers the other
// instead of the two texts mixing. The moving frames' captions and boxes are
// in front: the live value and its caption read whole wherever they stand.
void BasicTabWidget::StackLabels()
{
    for (QLabel* label : LabelParam)
        label->setAutoFillBackground(true);
    for (QLabel* label : {LabelMode, Label2, Label3})
        label->setAutoFillBackground(true);
    // The fixed boxes, the mode label and the legend, then the three moving
    // frames' contents, and the relay distance over all while dragging.
    for (int i : {0, 1, 2, 3, 4, 5}) {
        LabelParam[i]->raise();
        TextParam[i]->raise();
    }
    LabelMode->raise();
    Label2->raise();
    Label3->raise();
    for (int i : {6, 7, 8}) {
        LabelParam[i]->raise();
        TextParam[i]->raise();
    }
    LabelRelayDist->raise();
}

// The boxes keep their size; one font small enough for the widest value any
// of them may show keeps them alike.
void BasicTabWidget::FitValueBoxes()
{
    QList<QPair<QWidget*, QStringList>> boxes;
    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i)
        boxes.append({TextParam[i], TextFit::WidestValueTexts(Halvo, BasicGraphGeometry::TextParamTags[i])});
    TextFit::FitAlike(boxes);
}

void BasicTabWidget::UpdateBasicDisplay()
{
    ReleaseWaitingBoxes();
    const BasicGraphLayout before = Geometry.Layout();
    Geometry.UpdateBasicDisplay();
    const BasicGraphLayout& after = Geometry.Layout();
    if (!BasicTabPictures::OnlyLiveElementsDiffer(before, after)) {
        SyncControls();
        return;
    }
    // A tick moves the pulse and, when a live value changed, what follows it:
    // repaint only where those were and are.
    const QRegion dirty = BasicTabPictures::MovedRegion(before, after);
    if (dirty.isEmpty())
        return;
    // Only the three moving frames carry controls that a live value moves.
    if (before.FrameActualDist != after.FrameActualDist)
        PlaceValueControls(6);
    if (before.FrameOutputVoltage != after.FrameOutputVoltage)
        PlaceValueControls(7);
    if (before.FrameManOutput != after.FrameManOutput)
        PlaceValueControls(8);
    update(dirty);
}

void BasicTabWidget::ApplyModeLayout()
{
    // Guarded: the Near Distance write may wait with events running.
    QPointer<BasicTabWidget> guard(this);
    Geometry.ApplyModeLayout();
    if (guard)
        SyncControls();
}

void BasicTabWidget::PositionRelayMarkers()
{
    Geometry.PositionRelayMarkers();
    SyncControls();
}

void BasicTabWidget::UpdateValueBoxes()
{
    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i)
        UpdateValueBox(i);
    const int mode = UnitParams::ParamMode;
    LabelMode->setText(QStringLiteral("Mode: ") + Halvo.FormatRaw(Halvo.ParamValue(mode), mode));
}

void BasicTabWidget::UpdateValueBox(int Index)
{
    QLineEdit* box = TextParam[Index];
    const int tag = BasicGraphGeometry::TextParamTags[Index];
    const QString text = Halvo.FormatRaw(Halvo.ParamValue(tag), tag);
    // The same text again would still repaint the box.
    if (box->text() == text)
        return;
    // A read's new values move frames at the next tick, which repaints these
    // boxes anyway: painted then, a read costs one paint cycle instead of two.
    if (isVisible() && box->isVisible()) {
        box->setUpdatesEnabled(false);
        WaitingBoxes |= 1u << Index;
        if (!TickFallback->isActive())
            TickFallback->start();
    }
    box->setText(text);
}

void BasicTabWidget::ReleaseWaitingBoxes()
{
    if (WaitingBoxes == 0)
        return;
    TickFallback->stop();
    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i) {
        // Enabled again, the box repaints.
        if (WaitingBoxes & (1u << i))
            TextParam[i]->setUpdatesEnabled(true);
    }
    WaitingBoxes = 0;
}

QRect BasicTabWidget::ValueBoxEditorRect(int Index, const QWidget* EditorParent) const
{
    const QPoint origin = EditorParent ? mapTo(EditorParent, QPoint(0, 0)) : QPoint(0, 0);
    const QRectF twips = Geometry.ValueBoxEditorRect(Index, origin.x() * Tw, origin.y() * Tw);
    return PixelRect(twips);
}

void BasicTabWidget::SyncControls()
{
    ReleaseWaitingBoxes();
    PlaceControls();
    update();
}

void BasicTabWidget::PlaceValueControls(int Index)
{
    const BasicGraphLayout& l = Geometry.Layout();
    const QPointF group(l.FrameGraphGroup.Left, l.FrameGraphGroup.Top);
    const TwipBox* frame = Index == 6 ? &l.FrameActualDist : Index == 7 ? &l.FrameOutputVoltage
                         : Index == 8 ? &l.FrameManOutput : nullptr;
    const QPointF at = frame ? group + QPointF(frame->Left, frame->Top) : group;
    const bool frameShown = !frame || frame->Visible;
    LabelParam[Index]->setGeometry(Widened(PixelRect(l.LabelParam[Index].ToRect().translated(at)), LabelParam[Index]));
    LabelParam[Index]->setVisible(frameShown && l.LabelParam[Index].Visible);
    TextParam[Index]->setGeometry(PixelRect(l.TextParam[Index].ToRect().translated(at)));
    TextParam[Index]->setVisible(frameShown && l.TextParam[Index].Visible);
    TextParam[Index]->setEnabled(l.TextParam[Index].Enabled);
}

void BasicTabWidget::PlaceControls()
{
    const BasicGraphLayout& l = Geometry.Layout();
    const QPointF group(l.FrameGraphGroup.Left, l.FrameGraphGroup.Top);
    const QPointF graph = group + QPointF(l.FrameGraph.Left, l.FrameGraph.Top);

    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i)
        PlaceValueControls(i);
    LabelMode->setGeometry(PixelRect(l.LabelMode.ToRect().translated(group)));
    Label2->setGeometry(PixelRect(l.Label2.ToRect().translated(group)));
    Label3->setGeometry(PixelRect(l.Label3.ToRect().translated(group)));

    for (int i = 0; i < BasicGraphGeometry::RelayCount; ++i) {
        const QRect drawn = PixelRect(l.PicRelay[i].ToRect().translated(graph));
        const int centre = Px(graph.x() + l.PicRelay[i].Left + l.LineRelay[i].X1);
        RelayAreas[i] = l.PicRelay[i].Visible
                            ? QRect(centre - MarkerGrabWidth / 2, drawn.top(), MarkerGrabWidth, drawn.height())
                            : QRect();
    }

    // Two lines under the marker, centred where the layout centres its design width.
    LabelRelayDist->setText(l.LabelRelayDistCaption);
    LabelRelayDist->setGeometry(Widened(PixelRect(l.LabelRelayDist.ToRect().translated(group)), LabelRelayDist));
    LabelRelayDist->setVisible(l.LabelRelayDist.Visible);
    if (l.LabelRelayDist.Visible)
        LabelRelayDist->raise();
}

void BasicTabWidget::paintEvent(QPaintEvent* Event)
{
    Pictures.Paint(Geometry.Layout(), Event->region());
}

bool BasicTabWidget::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == WatchedWindow) {
        // A modal window took the mouse away in the middle of a drag.
        if (Event->type() == QEvent::WindowBlocked)
            CancelRelayDrag();
        return QWidget::eventFilter(Watched, Event);
    }
    for (int i = 0; i < static_cast<int>(TextParam.size()); ++i) {
        if (Watched != TextParam[i])
            continue;
        switch (Event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            // Tab keeps moving the focus; every other key goes to the editor's handler.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                break;
            Q_EMIT TextParamKeyDown(i, key);
            return true;
        }
        case QEvent::FocusIn: {
            // After the event that brought the focus, so a mouse click does not undo it.
            QPointer<QLineEdit> box = TextParam[i];
            QTimer::singleShot(0, this, [box] {
                if (box && box->hasFocus())
                    TextBoxFunctions::SelectAllText(box);
            });
            break;
        }
        case QEvent::FocusOut:
            Q_EMIT TextParamLostFocus(i);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void BasicTabWidget::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    QWidget* top = window();
    if (top == WatchedWindow)
        return;
    if (WatchedWindow)
        WatchedWindow->removeEventFilter(this);
    WatchedWindow = top;
    WatchedWindow->installEventFilter(this);
}

void BasicTabWidget::hideEvent(QHideEvent* Event)
{
    ReleaseWaitingBoxes();
    CancelRelayDrag();
    QWidget::hideEvent(Event);
}

void BasicTabWidget::RelayMouseDown(int Index, Qt::MouseButton Button)
{
    Geometry.RelayMouseDown(Index, Button == Qt::LeftButton);
}

int BasicTabWidget::RelayAt(const QPoint& Pos) const
{
    // The later marker lies on top.
    for (int i = BasicGraphGeometry::RelayCount - 1; i >= 0; --i) {
        if (RelayAreas[i].contains(Pos))
            return i;
    }
    return -1;
}

void BasicTabWidget::mousePressEvent(QMouseEvent* Event)
{
    // The marker pressed first keeps the pointer until every button is up.
    if (GrabbedRelay < 0)
        GrabbedRelay = RelayAt(Event->position().toPoint());
    if (GrabbedRelay < 0) {
        Event->ignore();
        return;
    }
    RelayMouseDown(GrabbedRelay, Event->button());
}

void BasicTabWidget::mouseMoveEvent(QMouseEvent* Event)
{
    const int index = GrabbedRelay >= 0 ? GrabbedRelay : RelayAt(Event->position().toPoint());
    if (Event->buttons() == Qt::NoButton)
        GrabbedRelay = -1;
    if (index >= 0)
        RelayMouseMove(index, Event->buttons(), Event->position().x() * Tw);
}

void BasicTabWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    const int index = GrabbedRelay >= 0 ? GrabbedRelay : RelayAt(Event->position().toPoint());
    if (Event->buttons() == Qt::NoButton)
        GrabbedRelay = -1;
    if (index >= 0)
        RelayMouseUp(index, Event->button());
}

bool BasicTabWidget::event(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        Pictures.FontChanged();
    if (Event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(Event);
        const int index = RelayAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), RelayToolTips[index], this, RelayAreas[index]);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(Event);
}

void BasicTabWidget::RelayMouseMove(int Index, Qt::MouseButtons Buttons, double PointerX)
{
    RelayToolTips[Index] = Geometry.RelayToolTip(Index);
    const bool dragging = Geometry.RelayDragState(Index) == BasicGraphGeometry::DragState::MouseDown;
    if (dragging && !(Buttons & Qt::LeftButton)) {
        // The release went elsewhere (a lost grab): the drag is over, unwritten.
        CancelRelayDrag();
        return;
    }
    const BasicGraphLayout& l = Geometry.Layout();
    const double insideMarker = PointerX - l.FrameGraphGroup.Left - l.FrameGraph.Left - l.PicRelay[Index].Left;
    Geometry.RelayMouseMove(Index, Buttons == Qt::LeftButton, insideMarker);
    if (dragging)
        SyncControls();
}

void BasicTabWidget::RelayMouseUp(int Index, Qt::MouseButton Button)
{
    QPointer<BasicTabWidget> guard(this);
    Geometry.RelayMouseUp(Index, Button == Qt::LeftButton);
    if (guard)
        SyncControls();
}

void BasicTabWidget::CancelRelayDrag()
{
    Geometry.CancelRelayDrag();
    SyncControls();
}
