#include "BasicTabWidget.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "TextBoxFunctions.h"
#include "TextFit.h"
#include "UnitParams.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStaticText>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double Tw = UnitParams::TwipsPerPixel;
// A marker is drawn 25 twips wide; it is grabbed a few pixels either side of its line.
constexpr int MarkerGrabWidth = 7;

int Px(double Twips)
{
    return static_cast<int>(Global::RoundHalfEven(Twips / Tw));
}

QRect PixelRect(const QRectF& Twips)
{
    const int left = Px(Twips.left());
    const int top = Px(Twips.top());
    return QRect(left, top, Px(Twips.right()) - left, Px(Twips.bottom()) - top);
}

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

QPen LinePen(const QColor& Colour, Qt::PenStyle Style, int Width = 1)
{
    QPen pen(Colour, Width, Style);
    pen.setCosmetic(true);
    return pen;
}

const QColor Green(0, 192, 0);
const QColor Olive(128, 128, 0);

// A picture of Size pixels of the tab at the screen's pixel ratio, filled
// with Fill, for the parts drawn once and placed at every read.
QPixmap BlankPicture(const QSize& Size, qreal Ratio, const QColor& Fill)
{
    QPixmap picture(Size * Ratio);
    picture.setDevicePixelRatio(Ratio);
    picture.fill(Fill);
    return picture;
}

// A caption whose text rarely changes but which moves with its frame at every
// read: its text is laid out and drawn once into a picture, which every later
// paint places. Plain, unframed captions only, drawn as the label draws them.
class CaptionLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        if (Picture.isNull() || PictureText != text() || Picture.deviceIndependentSize() != QSizeF(size()) ||
            Picture.devicePixelRatio() != ratio) {
            Picture = BlankPicture(size(), ratio, palette().color(backgroundRole()));
            PictureText = text();
            QPainter p(&Picture);
            p.setFont(font());
            const bool rightToLeft = text().isRightToLeft();
            const int flags = int(QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment())) |
                              (wordWrap() ? Qt::TextWordWrap : 0) |
                              (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
            style()->drawItemText(&p, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
        }
        QPainter(this).drawPixmap(0, 0, Picture);
    }
    void changeEvent(QEvent* Event) override
    {
        // A new font, palette, style or state is drawn at the next paint.
        Picture = QPixmap();
        QLabel::changeEvent(Event);
    }

private:
    QPixmap Picture;
    QString PictureText;
};

// The value boxes' sunken panel is drawn again for every new value, though it
// changes only with a box's size, state and colours: it is drawn once for
// each and placed. Opaque boxes only, so the picture starts from the colour
// the box is filled with and its rounded corners blend as before.
class ValueBoxStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        const QPixmap* panel = Element == PE_PanelLineEdit ? Panel(Option, Painter, Widget) : nullptr;
        if (panel)
            Painter->drawPixmap(Option->rect.topLeft(), *panel);
        else
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }

private:
    // What a panel's look depends on.
    struct Look
    {
        QSize Size;
        int Flags = 0;
        Qt::LayoutDirection Direction = Qt::LeftToRight;
        qint64 Palette = 0;
        QRgb Background = 0;
        int LineWidth = 0;
        int MidLineWidth = 0;
        int Features = 0;
        qreal Ratio = 0;

        bool operator==(const Look&) const = default;
    };
    struct Drawn
    {
        Look Key;
        QPixmap Picture;
    };

    const QPixmap* Panel(const QStyleOption* Option, QPainter* Painter, const QWidget* Widget) const
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(Option);
        if (!frame || !Widget || !Widget->autoFillBackground() || Option->rect.isEmpty())
            return nullptr;
        const QBrush background = Widget->palette().brush(Widget->backgroundRole());
        const QTransform& at = Painter->worldTransform();
        // Placed on whole pixels as drawn, or drawn as before.
        if (background.style() != Qt::SolidPattern || background.color().alpha() != 255
            || at.type() > QTransform::TxTranslate || at.dx() != std::round(at.dx()) || at.dy() != std::round(at.dy())
            || Painter->opacity() != 1 || Painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return nullptr;

        Drawn wanted;
        wanted.Key = {Option->rect.size(), int(Option->state), Option->direction, Option->palette.cacheKey(),
                      background.color().rgba(), frame->lineWidth, frame->midLineWidth, int(frame->features),
                      Painter->device()->devicePixelRatio()};
        // The most recent first; the oldest makes way for a new one.
        for (auto drawn = Panels.begin(); drawn != Panels.end(); ++drawn) {
            if (!drawn->Picture.isNull() && drawn->Key == wanted.Key) {
                std::rotate(Panels.begin(), drawn, drawn + 1);
                return &Panels.front().Picture;
            }
        }

        wanted.Picture = BlankPicture(wanted.Key.Size, wanted.Key.Ratio, background.color());
        QStyleOptionFrame atOrigin = *frame;
        atOrigin.rect.moveTo(0, 0);
        QPainter p(&wanted.Picture);
        p.setRenderHints(Painter->renderHints());
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &atOrigin, &p, Widget);
        p.end();
        std::rotate(Panels.begin(), Panels.end() - 1, Panels.end());
        Panels.front() = std::move(wanted);
        return &Panels.front().Picture;
    }

    // The moving boxes share one or two; the others a few states between them.
    mutable std::array<Drawn, 6> Panels;
};

// A new instance of the application's own style, under its pictures' proxy if
// it has one: the proxy owns what it wraps.
QStyle* BaseStyleForBoxes()
{
    const QStyle* application = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(application))
        application = proxy->baseStyle();
    return QStyleFactory::create(application->name());
}

} // namespace

BasicTabWidget::BasicTabWidget(ClassHalvo& Model, QWidget* Parent)
    : QWidget(Parent)
    , Halvo(Model)
    , Geometry(Model)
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
        LabelParam[i] = new CaptionLabel(QString::fromLatin1(BasicGraphGeometry::LabelParamCaptions[i]), this);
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
    auto* boxStyle = new ValueBoxStyle(BaseStyleForBoxes());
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
    TargetCaption.setText(QStringLiteral("TARGET"));
    TargetCaption.setTextFormat(Qt::PlainText);
    TargetCaption.prepare(QTransform(), font());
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
    if (!OnlyLiveElementsDiffer(before, after)) {
        SyncControls();
        return;
    }
    // A tick moves the pulse and, when a live value changed, what follows it:
    // repaint only where those were and are.
    const QRegion dirty = MovedRegion(before, after);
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

bool BasicTabWidget::OnlyLiveElementsDiffer(const BasicGraphLayout& Before, const BasicGraphLayout& After)
{
    BasicGraphLayout rest = After;
    rest.HalvoLine = Before.HalvoLine;
    rest.FrameHalvo = Before.FrameHalvo;
    rest.FrameTarget = Before.FrameTarget;
    rest.LineDistExt[0] = Before.LineDistExt[0];
    rest.FrameActualDist = Before.FrameActualDist;
    rest.LineVoltExt[0] = Before.LineVoltExt[0];
    rest.FrameOutputVoltage = Before.FrameOutputVoltage;
    rest.FrameManOutput = Before.FrameManOutput;
    return rest == Before;
}

namespace {

// Where a line is painted, in pixels of the tab, with room for the pen's width
// and the rounding of both ends. The moving markers are thin: a narrower strip
// is a smaller repaint at every read.
QRect LineRect(const TwipLine& Line, const QPointF& Origin, int PenWidth = 2)
{
    if (!Line.Visible)
        return QRect();
    const int room = PenWidth <= 1 ? 1 : 2;
    return PixelRect(QRectF(QPointF(Line.X1, Line.Y1), QPointF(Line.X2, Line.Y2)).normalized().translated(Origin))
        .adjusted(-room, -room, room, room);
}

// A long straight marker crossed by a small repaint: the painter would still
// walk its whole length. Its ends are brought close to the area in whole
// steps of its dash pattern, so the pixels it leaves in the area stay the same.
QLineF TrimmedToArea(const QLineF& Line, const QPen& Pen, const QRect& Area)
{
    const bool vertical = Line.x1() == Line.x2();
    if (!(vertical || Line.y1() == Line.y2()) || Pen.widthF() > 1 || !Pen.isCosmetic() || Area.isEmpty())
        return Line;
    double period = 1;
    if (Pen.style() != Qt::SolidLine) {
        const QList<qreal> pattern = Pen.dashPattern();
        period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
        if (period != std::round(period) || period <= 0)
            return Line;
    }
    const double step = period * Tw;
    // A few pixels of room for the rounding of both ends.
    const double low = ((vertical ? Area.top() : Area.left()) - 3) * Tw;
    const double high = ((vertical ? Area.bottom() : Area.right()) + 4) * Tw;
    double a = vertical ? Line.y1() : Line.x1();
    double b = vertical ? Line.y2() : Line.x2();
    const auto bring = [step](double& End, double Toward, double Limit, bool FromBelow) {
        const double gap = FromBelow ? Limit - End : End - Limit;
        if (gap <= 0)
            return;
        const double steps = std::floor(gap / step);
        End += (FromBelow ? 1 : -1) * std::min(steps * step, std::floor(std::abs(Toward - End) / step) * step);
    };
    if (a <= b) {
        bring(a, b, low, true);
        bring(b, a, high, false);
    } else {
        bring(b, a, low, true);
        bring(a, b, high, false);
    }
    return vertical ? QLineF(Line.x1(), a, Line.x2(), b) : QLineF(a, Line.y1(), b, Line.y2());
}

QPointF InGroup(const BasicGraphLayout& L, const TwipBox& Frame)
{
    return QPointF(L.FrameGraphGroup.Left + Frame.Left, L.FrameGraphGroup.Top + Frame.Top);
}

QPointF InGraph(const BasicGraphLayout& L)
{
    return InGroup(L, L.FrameGraph);
}

QRect PulseRect(const BasicGraphLayout& L)
{
    if (!L.FrameHalvo.Visible)
        return QRect();
    return LineRect(L.HalvoLine, QPointF(L.FrameRange.Left + L.FrameHalvo.Left, L.FrameRange.Top + L.FrameHalvo.Top));
}

QRect TargetRect(const BasicGraphLayout& L)
{
    const QPointF range(L.FrameRange.Left, L.FrameRange.Top);
    return PixelRect(L.FrameTarget.ToRect().translated(range)).adjusted(-1, -1, 1, 1);
}

} // namespace

QRegion BasicTabWidget::MovedRegion(const BasicGraphLayout& Before, const BasicGraphLayout& After)
{
    QRegion region;
    const auto both = [&region, &Before, &After](QRect (*Where)(const BasicGraphLayout&)) {
        const QRect was = Where(Before);
        const QRect is = Where(After);
        // A short step repaints one rectangle over both places: a little more
        // area, but fewer pieces to clip, paint and send to the display.
        const QRect joined = was.united(is);
        const auto area = [](const QRect& R) { return qint64(R.width()) * R.height(); };
        if (area(joined) <= 4 * (area(was) + area(is)))
            region += joined;
        else {
            region += was;
            region += is;
        }
    };
    if (Before.HalvoLine != After.HalvoLine || Before.FrameHalvo != After.FrameHalvo)
        both(PulseRect);
    if (Before.FrameTarget != After.FrameTarget)
        both(TargetRect);
    if (Before.LineDistExt[0] != After.LineDistExt[0])
        both([](const BasicGraphLayout& L) { return LineRect(L.LineDistExt[0], InGraph(L), 1); });
    if (Before.LineVoltExt[0] != After.LineVoltExt[0])
        both([](const BasicGraphLayout& L) { return LineRect(L.LineVoltExt[0], InGraph(L), 1); });
    if (Before.FrameActualDist != After.FrameActualDist)
        both([](const BasicGraphLayout& L) { return LineRect(L.LineDistExt[1], InGroup(L, L.FrameActualDist), 1); });
    if (Before.FrameOutputVoltage != After.FrameOutputVoltage)
        both([](const BasicGraphLayout& L) { return LineRect(L.LineVoltExt[1], InGroup(L, L.FrameOutputVoltage), 1); });
    if (Before.FrameManOutput != After.FrameManOutput)
        both([](const BasicGraphLayout& L) {
            return L.FrameManOutput.Visible ? LineRect(L.LineManual, InGroup(L, L.FrameManOutput), 1) : QRect();
        });
    return region;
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
    const BasicGraphLayout& l = Geometry.Layout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(1 / Tw, 1 / Tw);

    const QPointF group(l.FrameGraphGroup.Left, l.FrameGraphGroup.Top);
    const QPointF graph = group + QPointF(l.FrameGraph.Left, l.FrameGraph.Top);
    // Most repaints cover a few small areas: what lies outside them is not drawn at all.
    const QRegion& dirty = Event->region();
    const auto needed = [&dirty](const QRectF& Twips) {
        return dirty.intersects(PixelRect(Twips).adjusted(-1, -1, 1, 1));
    };
    const auto line = [&p, &dirty](const TwipLine& Line, const QPointF& At, const QPen& Pen) {
        const QRect around = LineRect(Line, At, Pen.width());
        if (!Line.Visible || !dirty.intersects(around))
            return;
        p.setPen(Pen);
        p.drawLine(TrimmedToArea(Line.ToLine().translated(At), Pen, (dirty & around).boundingRect()));
    };

    // A tick repaints the pulse alone, which lies below the graph.
    if (Event->rect().intersects(PixelRect(l.FrameGraphGroup.ToRect()))) {
        const GraphBackdrop& backdrop = UpToDateBackdrop(l);
        if (dirty.intersects(backdrop.At)) {
            p.save();
            p.resetTransform();
            // Piece by piece: placed whole, a picture this large is blended by
            // a pool of threads, which costs more to wake than the few pixels.
            const qreal ratio = backdrop.Picture.devicePixelRatio();
            for (const QRect& piece : dirty & backdrop.At) {
                const QRect from = piece.translated(-backdrop.At.topLeft());
                p.drawPixmap(QRectF(piece), backdrop.Picture,
                             QRectF(QPointF(from.topLeft()) * ratio, QSizeF(from.size()) * ratio));
            }
            p.restore();
        }

        const QPen dotted = LinePen(Qt::black, Qt::DotLine);
        const QPen green = LinePen(Green, Qt::DotLine);
        const QPen red = LinePen(Qt::red, Qt::DotLine);
        line(l.LineNearDistExt[0], graph, green);
        line(l.LineFarDistExt[0], graph, green);
        line(l.LineDistExt[0], graph, dotted);
        line(l.LineVoltExt[0], graph, dotted);
        line(l.LineMinRange, group, red);
        line(l.LineNearDistExt[1], group, green);
        line(l.LineFarDistExt[1], group, green);
        line(l.LineMaxRange, group, red);

        const auto frameAt = [&group](const TwipBox& Frame) { return group + QPointF(Frame.Left, Frame.Top); };
        line(l.LineDistExt[1], frameAt(l.FrameActualDist), dotted);
        line(l.LineVoltExt[1], frameAt(l.FrameOutputVoltage), dotted);
        if (l.FrameManOutput.Visible)
            line(l.LineManual, frameAt(l.FrameManOutput), dotted);

        const std::array<QPen, BasicGraphGeometry::RelayCount> relayPens = {
            LinePen(Qt::blue, Qt::DashLine), LinePen(Olive, Qt::DashLine), LinePen(Qt::blue, Qt::DashDotLine),
            LinePen(Olive, Qt::DashDotLine)};
        for (int i = 0; i < BasicGraphGeometry::RelayCount; ++i) {
            if (l.PicRelay[i].Visible)
                line(l.LineRelay[i], graph + QPointF(l.PicRelay[i].Left, l.PicRelay[i].Top), relayPens[i]);
        }
        line(l.Line1, group, LinePen(Qt::black, Qt::DashLine));
        line(l.Line2, group, LinePen(Qt::black, Qt::DashDotLine));
    }

    // The pulse picture: transducer, pulse and target.
    const QPointF range(l.FrameRange.Left, l.FrameRange.Top);
    const QRectF transducer = l.FrameTransducer.ToRect().translated(range);
    if (needed(transducer)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::gray);
        p.drawRect(transducer.adjusted(0, transducer.height() / 4, -transducer.width() / 2, -transducer.height() / 4));
        p.setBrush(Qt::darkGray);
        p.drawEllipse(transducer.adjusted(transducer.width() / 3, 0, 0, 0));
    }
    if (l.FrameHalvo.Visible)
        line(l.HalvoLine, range + QPointF(l.FrameHalvo.Left, l.FrameHalvo.Top), LinePen(Qt::blue, Qt::DotLine, 2));
    // The target moves at every read: its disc is a picture drawn once, and
    // its caption is laid out once.
    p.resetTransform();
    const QPointF targetAt = range + QPointF(l.FrameTarget.Left, l.FrameTarget.Top);
    const QRectF target = l.ShapeTarget.ToRect().translated(targetAt);
    if (l.FrameTarget.Visible && l.ShapeTarget.Visible && needed(target)) {
        const QRect disc = PixelRect(target);
        p.drawPixmap(disc.topLeft() - QPoint(1, 1), TargetDisc(disc.size()));
    }
    // Its caption is painted with it, so moving the target repaints no widget.
    const QRectF caption = l.LabelTarget.ToRect().translated(targetAt);
    if (l.FrameTarget.Visible && l.LabelTarget.Visible && needed(caption)) {
        const QRect box = PixelRect(caption);
        const QSizeF size = TargetCaption.size();
        p.setPen(Qt::white);
        p.drawStaticText(QPointF(std::round(box.x() + (box.width() - size.width()) / 2),
                                 std::round(box.y() + (box.height() - size.height()) / 2)),
                         TargetCaption);
    }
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

const QPixmap& BasicTabWidget::TargetDisc(const QSize& Size)
{
    // A pixel of room on every side for the rim, which the ellipse draws
    // on its rectangle's edges.
    const QSize room = Size + QSize(3, 3);
    const qreal ratio = devicePixelRatioF();
    for (const QPixmap& disc : TargetDiscs) {
        if (!disc.isNull() && disc.deviceIndependentSize().toSize() == room && disc.devicePixelRatio() == ratio)
            return disc;
    }
    std::swap(TargetDiscs[0], TargetDiscs[1]);
    QPixmap& disc = TargetDiscs[0];
    disc = BlankPicture(room, ratio, Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(LinePen(Qt::black, Qt::SolidLine));
    p.setBrush(Qt::darkBlue);
    p.drawEllipse(QRectF(QPointF(1, 1), QSizeF(Size)));
    return disc;
}

const BasicTabWidget::GraphBackdrop& BasicTabWidget::UpToDateBackdrop(const BasicGraphLayout& Layout)
{
    const QPointF group(Layout.FrameGraphGroup.Left, Layout.FrameGraphGroup.Top);
    const QPointF graph = group + QPointF(Layout.FrameGraph.Left, Layout.FrameGraph.Top);
    std::vector<const TwipLine*> lines = {&Layout.Line0V, &Layout.LineLinearSlope, &Layout.Line10V};
    for (int i = 1; i < Layout.LineHyperbolic.size(); ++i)
        lines.push_back(&Layout.LineHyperbolic[i]);

    GraphBackdrop wanted;
    GraphBackdrop::Look& key = wanted.Key;
    key.Frame = Layout.FrameGraph.ToRect().translated(group);
    for (const TwipLine* line : lines) {
        if (line->Visible)
            key.Curve.append(line->ToLine().translated(graph));
    }
    key.Edge = palette().color(QPalette::Dark);
    key.Fill = palette().color(QPalette::Base);
    key.Ratio = devicePixelRatioF();
    if (!Backdrop.Picture.isNull() && key == Backdrop.Key)
        return Backdrop;

    wanted.At = PixelRect(key.Frame).adjusted(-1, -1, 1, 1);
    for (const TwipLine* line : lines)
        wanted.At |= LineRect(*line, graph);
    // Transparent around the frame, so what lies behind shows there as before.
    wanted.Picture = BlankPicture(wanted.At.size(), wanted.Key.Ratio, Qt::transparent);
    QPainter p(&wanted.Picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-wanted.At.topLeft());
    p.scale(1 / Tw, 1 / Tw);
    p.setPen(LinePen(key.Edge, Qt::SolidLine));
    p.setBrush(key.Fill);
    p.drawRect(key.Frame);
    p.setBrush(Qt::NoBrush);
    p.setPen(LinePen(Qt::blue, Qt::SolidLine, 2));
    for (const QLineF& line : std::as_const(key.Curve))
        p.drawLine(line);
    p.end();
    Backdrop = std::move(wanted);
    return Backdrop;
}

bool BasicTabWidget::event(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        TargetCaption.prepare(QTransform(), font());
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
