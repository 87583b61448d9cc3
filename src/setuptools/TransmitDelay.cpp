#include "TransmitDelay.h"

#include "DecimalText.h"
#include "Global.h"

#include <cmath>

namespace TransmitDelay {

namespace {

std::optional<double> Number(const QString& Text)
{
    if (!Global::IsNumericText(Text))
        return std::nullopt;
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Reformat(const QString& Text, int Places)
{
    const QString formatted = Global::FormatDecimalPlaces(Text, Places);
    return formatted.isEmpty() ? Text : formatted;
}

} // namespace

std::optional<Result> Calculate(const QString& SumOfDelays, const QString& SumOfRanges)
{
    const auto d = Number(SumOfDelays);
    const auto r = Number(SumOfRanges);
    if (!d || !r)
        return std::nullopt;
    const double total = *r * 62000.0 / 420.0 + *d + 3536.0;
    if (!std::isfinite(total) || total < 0)
        return std::nullopt;
    const qint64 whole = Global::RoundHalfEven(total);
    if (whole > 0xFFFFFFFFLL)
        return std::nullopt;
    const qint64 high = whole / 65536;
    // total - high * 65536 is exact, and halves to even do not move under a
    // shift by an even number: the low word is always 0..65535.
    const qint64 low = Global::RoundHalfEven(total - static_cast<double>(high) * 65536.0);
    const auto ms = DecimalText::FromDouble(total / 1000.0);
    Q_ASSERT(ms);
    return Result{ms->RoundedHalfEven(2).ToString(2) + QStringLiteral(" ms"), QString::number(high),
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
