#pragma once

#include "BasicGraphGeometry.h"

#include <QPixmap>
#include <QRegion>
#include <QStaticText>

#include <array>

class QLabel;
class QStyle;
class QWidget;

// The Basic tab's picture, painted from BasicGraphGeometry's layout at 15
// twips per pixel. Online the tab repaints at every display tick and read, and
// bench_Online showed those paints to be most of what a read costs: so what
// does not change with the live values is drawn once and placed (the graph's
// frame and curve, the target's disc and caption, the values' captions, the
// value boxes' panels), and a repaint draws only what touches its area. The
// benchmark's notes in bench/README.md give the measurements behind each.
class BasicTabPictures
{
public:
    // Paints on Tab, in its colours, font and pixel ratio.
    explicit BasicTabPictures(QWidget& Tab);

    // Twips in pixels of the tab, rounded as the picture rounds them, so the
    // controls placed with them meet the lines.
    static int Px(double Twips);
    static QRect PixelRect(const QRectF& Twips);

    // A value's caption, which draws its text once and places it as it moves.
    static QLabel* NewCaption(const QString& Text, QWidget* Parent);
    // The value boxes' style, which draws their panel once for each look; the
    // caller owns it and keeps it until the boxes are gone.
    static QStyle* NewValueBoxStyle();

    // Paints what of Layout lies in Dirty, in pixels of the tab.
    void Paint(const BasicGraphLayout& Layout, const QRegion& Dirty);
    // Lays the target's caption out again in the tab's font.
    void FontChanged();

    // Whether a tick changed only the pulse and what follows the live values.
    static bool OnlyLiveElementsDiffer(const BasicGraphLayout& Before, const BasicGraphLayout& After);
    // Where those changes are painted, before and after, in pixels of the tab.
    static QRegion MovedRegion(const BasicGraphLayout& Before, const BasicGraphLayout& After);

private:
    QWidget& Tab;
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
};
