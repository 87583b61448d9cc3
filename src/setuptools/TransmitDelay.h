#pragma once

#include <QString>

#include <optional>

// The master unit's transmit delay from the sums taken off the slave units.
namespace TransmitDelay {

struct Result
{
    QString DelayText; // "3.54 ms"
    QString High;      // parameter 22
    QString Low;       // parameter 21
};

// Nothing when either sum is not a number or the total does not fit the two
// 16-bit words (below 0 or above 4294967295 microseconds).
std::optional<Result> Calculate(const QString& SumOfDelays, const QString& SumOfRanges);

// How the sum boxes are rewritten once left; a text that is not a number stays.
QString FormatSumOfDelays(const QString& Text);
QString FormatSumOfRanges(const QString& Text);

}
