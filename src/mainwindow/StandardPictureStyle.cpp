#include "StandardPictureStyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace {

class DeferredPictureEngine : public QIconEngine
{
public:
    DeferredPictureEngine(const QStyle* Style, QStyle::StandardPixmap Picture, const QWidget* Widget,
                          std::optional<QStyleOption> Option = std::nullopt)
        : Style(Style)
        , Picture(Picture)
        , Widget(Widget)
        , Option(std::move(Option))
    {
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        Loaded().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().pixmap(Size, Mode, State);
    }
    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        return Loaded().pixmap(Size, Scale, Mode, State);
    }
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().actualSize(Size, Mode, State);
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        return Loaded().availableSizes(Mode, State);
    }
    // A style always has its standard pictures; asking must not load one.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredPictureEngine"); }
    QIconEngine* clone() const override { return new DeferredPictureEngine(Style, Picture, Widget, Option); }

private:
    const QIcon& Loaded()
    {
        if (!Resolved && Style) {
            Icon = Style->standardIcon(Picture, Option ? &*Option : nullptr, Widget);
            Resolved = true;
        }
        return Icon;
    }

    QPointer<const QStyle> Style;
    QStyle::StandardPixmap Picture;
    QPointer<const QWidget> Widget;
    std::optional<QStyleOption> Option;
    QIcon Icon;
    bool Resolved = false;
};

}

QIcon StandardPictureStyle::standardIcon(StandardPixmap Picture, const QStyleOption* Option,
                                         const QWidget* Widget) const
{
    // An option lives only for the call: a plain one (what the tool bar's
    // overflow button passes) is kept as a copy; a request with a subclass,
    // whose extra fields a copy would lose, is answered at once.
    if (!Option)
        return QIcon(new DeferredPictureEngine(baseStyle(), Picture, Widget));
    if (Option->type == QStyleOption::SO_Default)
        return QIcon(new DeferredPictureEngine(baseStyle(), Picture, Widget, *Option));
    return QProxyStyle::standardIcon(Picture, Option, Widget);
}
