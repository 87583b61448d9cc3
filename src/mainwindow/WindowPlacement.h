#pragma once

#include <QRect>
#include <QSize>

// Where a window's stored placement can show: a settings file edited by hand,
// damaged or written on a larger display may hold a size no screen can take.
namespace WindowPlacement {

// Outer is the stored outer rectangle in pixels, Available the free area of
// the screen it goes on. The size is taken at most as large as that area but
// never below Minimum; the position then moves just far enough for the window
// to lie on the area, its top left corner first when it cannot lie whole on it.
// A placement that lies on the area already comes back unchanged.
QRect OnScreen(const QRect& Outer, const QSize& Minimum, const QRect& Available);

}
