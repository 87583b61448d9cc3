#pragma once

#include <QProxyStyle>

// The application's style, with its standard pictures loaded when they are
// first drawn instead of when a toolbar, menu bar or tab strip is built: the
// base style reads several image files for each, and some (the overflow
// buttons) are never shown at all.
class StandardPictureStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap Picture, const QStyleOption* Option = nullptr,
                       const QWidget* Widget = nullptr) const override;
};
