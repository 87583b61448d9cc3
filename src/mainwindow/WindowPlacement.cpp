#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// One axis: the length capped by the room, then the start pulled into it.
void Fit(int& Start, int& Length, int Minimum, int RoomStart, int RoomLength)
{
    Length = std::max(std::min(Length, RoomLength), Minimum);
    Start = std::max(std::min(Start, RoomStart + RoomLength - Length), RoomStart);
}

} // namespace

QRect OnScreen(const QRect& Outer, const QSize& Minimum, const QRect& Available)
{
    int left = Outer.left();
    int top = Outer.top();
    int width = Outer.width();
    int height = Outer.height();
    Fit(left, width, Minimum.width(), Available.left(), Available.width());
    Fit(top, height, Minimum.height(), Available.top(), Available.height());
    return QRect(left, top, width, height);
}

}
