#include "TransmitDelay.h"

#include "Global.h"

#include <algorithm>
#include <cmath>

namespace TransmitDelay {

namespace {

constexpr qint64 WordSize = 65536;

QString Reformat(const QString& Text, int Places)
{
    const QString formatted = Global::FormatNumber(Text, Places);
    return formatted.isEmpty() ? Text : formatted;
}

} // namespace

std::optional<Result> Calculate(const QString& SumOfDelays, const QString& SumOfRanges)
{
    const auto d = Global::NumberOfText(SumOfDelays);
    const auto r = Global::NumberOfText(SumOfRanges);
    if (!d || !r)
        return std::nullopt;
    const double total = *r * 62000.0 / 420.0 + *d + 3536.0;
    if (!std::isfinite(total) || total < 0)
        return std::nullopt;
    const qint64 whole = Global::RoundHalfEven(total);
    if (whole > 0xFFFFFFFFLL)
        return std::nullopt;
    const qint64 high = whole / WordSize;
    // The low word rounds its half away from zero where the high word took the
    // even side, so it can step one past either end of a word (65535.5 gives
    // high 1 and low -0.5): the word's end keeps the pair on the rounded total.
    const qint64 low = std::clamp<qint64>(
        Global::FormatNumber(total - static_cast<double>(high * WordSize), 0).toLongLong(), 0, WordSize - 1);
    return Result{Global::FormatNumber(total / 1000.0, 2) + QStringLiteral(" ms"), QString::number(high),
                  QString::number(low)};
}

QString FormatSumOfDelays(const QString& Text)
{
    return Reformat(Text, 0);
}

QString FormatSumOfRanges(const QString& Text)
{
    return Reformat(Text, 2);
}

}
