#include "BasicTabPictures.h"

#include "Global.h"
#include "UnitParams.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double Tw = UnitParams::TwipsPerPixel;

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


// Where a line is painted, in pixels of the tab, with room for the pen's width
// and the rounding of both ends. The moving markers are thin: a narrower strip
// is a smaller repaint at every read.
QRect LineRect(const TwipLine& Line, const QPointF& Origin, int PenWidth = 2)
{
    if (!Line.Visible)
        return QRect();
    const int room = PenWidth <= 1 ? 1 : 2;
    const QRectF twips = QRectF(QPointF(Line.X1, Line.Y1), QPointF(Line.X2, Line.Y2)).normalized().translated(Origin);
    return BasicTabPictures::PixelRect(twips).adjusted(-room, -room, room, room);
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
    return BasicTabPictures::PixelRect(L.FrameTarget.ToRect().translated(range)).adjusted(-1, -1, 1, 1);
}

} // namespace

int BasicTabPictures::Px(double Twips)
{
    return static_cast<int>(Global::RoundHalfEven(Twips / Tw));
}

QRect BasicTabPictures::PixelRect(const QRectF& Twips)
{
    const int left = Px(Twips.left());
    const int top = Px(Twips.top());
    return QRect(left, top, Px(Twips.right()) - left, Px(Twips.bottom()) - top);
}

BasicTabPictures::BasicTabPictures(QWidget& TabWidget)
    : Tab(TabWidget)
{
    TargetCaption.setText(QStringLiteral("TARGET"));
    TargetCaption.setTextFormat(Qt::PlainText);
    FontChanged();
}

QLabel* BasicTabPictures::NewCaption(const QString& Text, QWidget* Parent)
{
    return new CaptionLabel(Text, Parent);
}

QStyle* BasicTabPictures::NewValueBoxStyle()
{
    return new ValueBoxStyle(BaseStyleForBoxes());
}

void BasicTabPictures::FontChanged()
{
    TargetCaption.prepare(QTransform(), Tab.font());
}

void BasicTabPictures::Paint(const BasicGraphLayout& Layout, const QRegion& Dirty)
{
    const BasicGraphLayout& l = Layout;
    QPainter p(&Tab);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(1 / Tw, 1 / Tw);

    const QPointF group(l.FrameGraphGroup.Left, l.FrameGraphGroup.Top);
    const QPointF graph = group + QPointF(l.FrameGraph.Left, l.FrameGraph.Top);
    // Most repaints cover a few small areas: what lies outside them is not drawn at all.
    const auto needed = [&Dirty](const QRectF& Twips) {
        return Dirty.intersects(PixelRect(Twips).adjusted(-1, -1, 1, 1));
    };
    const auto line = [&p, &Dirty](const TwipLine& Line, const QPointF& At, const QPen& Pen) {
        const QRect around = LineRect(Line, At, Pen.width());
        if (!Line.Visible || !Dirty.intersects(around))
            return;
        p.setPen(Pen);
        p.drawLine(TrimmedToArea(Line.ToLine().translated(At), Pen, (Dirty & around).boundingRect()));
    };

    // A tick repaints the pulse alone, which lies below the graph.
    if (Dirty.boundingRect().intersects(PixelRect(l.FrameGraphGroup.ToRect()))) {
        const GraphBackdrop& backdrop = UpToDateBackdrop(l);
        if (Dirty.intersects(backdrop.At)) {
            p.save();
            p.resetTransform();
            // Piece by piece: placed whole, a picture this large is blended by
            // a pool of threads, which costs more to wake than the few pixels.
            const qreal ratio = backdrop.Picture.devicePixelRatio();
            for (const QRect& piece : Dirty & backdrop.At) {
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

const QPixmap& BasicTabPictures::TargetDisc(const QSize& Size)
{
    // A pixel of room on every side for the rim, which the ellipse draws
    // on its rectangle's edges.
    const QSize room = Size + QSize(3, 3);
    const qreal ratio = Tab.devicePixelRatioF();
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

const BasicTabPictures::GraphBackdrop& BasicTabPictures::UpToDateBackdrop(const BasicGraphLayout& Layout)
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
    key.Edge = Tab.palette().color(QPalette::Dark);
    key.Fill = Tab.palette().color(QPalette::Base);
    key.Ratio = Tab.devicePixelRatioF();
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

bool BasicTabPictures::OnlyLiveElementsDiffer(const BasicGraphLayout& Before, const BasicGraphLayout& After)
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

QRegion BasicTabPictures::MovedRegion(const BasicGraphLayout& Before, const BasicGraphLayout& After)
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
