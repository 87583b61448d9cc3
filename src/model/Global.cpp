/*
 * Converts between typed text, raw register integers and display text for parameters. Text passes
 * through DecimalText, so rounding follows the written digits. TextToRaw rounds to the parameter's
 * places and then drops the point, RawToText puts the point back, and ApplyUnitText appends a unit
 * symbol or swaps an enumeration value for its text. The file also holds the 16-bit word
 * conversions and small numeric helpers.
 */
#include "Global.h"

#include "DecimalText.h"
#include "UnitParams.h"

#include <cmath>
#include <limits>

namespace Global {

namespace {

// Decimal places that select a number format; any other count is an integer.
int FormatPlaces(int DecimalPlaces)
{
    // Example: 4 decimal places gives 0, so the value is formatted as an integer.
    return (DecimalPlaces >= 1 && DecimalPlaces <= 3) ? DecimalPlaces : 0;
}

} // namespace

bool IsNumericText(const QString& Text)
{
    return DecimalText::Parse(Text).has_value();
}

std::optional<double> NumberOfText(const QString& Text)
{
    if (!IsNumericText(Text))
        return std::nullopt;
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

QString FormatDecimal(const std::optional<DecimalText>& Number, int Places)
{
    if (!Number)
        return QString();
    // Rounds to 15 significant digits first, so a double such as 2.675 keeps its short decimal
    // form and rounds to 2.68 at two places.
    return Number->RoundedSignificant(DecimalText::SignificantDigits).RoundedAwayFromZero(Places).ToString(Places);
}

} // namespace

QString FormatNumber(double Value, int Places)
{
    return FormatDecimal(DecimalText::FromDouble(Value), Places);
}

QString FormatNumber(const QString& Text, int Places)
{
    return FormatDecimal(DecimalText::Parse(Text), Places);
}

std::optional<qint32> TextToRaw(const ParamFormat& Format, const QString& Text)
{
    // Example: "12.345" with 2 places becomes "12.35" and then 1235; text that does not parse
    // gives nothing.
    return RemoveDecimalPoint(FormatDecimalPlaces(Format, Text));
}

QString StripUnitSuffix(const ParamFormat& Format, const QString& Text)
{
    if (Text.isEmpty() || !UnitParams::IsUnitSuffixCode(Format.UnitCode))
        return Text;
    const QString& symbol = Format.UnitTexts[0];
    // The suffix is removed only when the symbol is a single character, and the comparison ignores
    // case: symbol "V" turns "12v" into "12".
    if (symbol.size() != 1 || Text.back().toUpper() != symbol[0].toUpper())
        return Text;
    return Text.left(Text.size() - 1);
}

QString FormatDecimalPlaces(const ParamFormat& Format, const QString& Text)
{
    return FormatDecimalPlaces(Text, Format.DecimalPlaces);
}

QString FormatDecimalPlaces(const QString& Text, int DecimalPlaces)
{
    return FormatNumber(Text, FormatPlaces(DecimalPlaces));
}

std::optional<qint32> RemoveDecimalPoint(const QString& Text)
{
    if (Text.isEmpty())
        return std::nullopt;
    // Only the first point is removed; FormatNumber output has at most one.
    QString joined = Text;
    const int point = Text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        joined.remove(point, 1);
    const auto number = DecimalText::Parse(joined);
    if (!number)
        return std::nullopt;
    const auto whole = number->ToInteger();
    if (!whole || *whole < std::numeric_limits<qint32>::min() || *whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*whole);
}

QString ApplyUnitText(const ParamFormat& Format, const QString& Text)
{
    if (UnitParams::IsUnitSuffixCode(Format.UnitCode))
        return Text + Format.UnitTexts[0];
    if (!UnitParams::IsUnitEnumerationCode(Format.UnitCode))
        return Text;
    const auto number = DecimalText::Parse(Text);
    if (!number)
        return QString();
    // The value is rounded half-even and then clamped to Max: "2.5" selects text 2.
    const auto index = number->RoundedHalfEven(0).ToInteger();
    if (!index)
        return QString();
    // A negative value, or one past the unit's texts, has no text.
    const qint64 n = std::min<qint64>(*index, Format.Max);
    if (n < 0 || n >= ParamFormat::UnitTextCount)
        return QString();
    return Format.UnitTexts[static_cast<std::size_t>(n)];
}

QString RawToText(qint32 Value, int DecimalPlaces)
{
    const int places = FormatPlaces(DecimalPlaces);
    // Whole digits of the magnitude, with the point set from the right.
    const qint64 magnitude = std::abs(static_cast<qint64>(Value));
    QString digits = QString::number(magnitude);
    if (places > 0) {
        // Example: -5 at 2 places: "5" becomes "005", then "0.05", then "-0.05".
        digits = digits.rightJustified(places + 1, QLatin1Char('0'));
        digits.insert(digits.size() - places, QLatin1Char('.'));
    }
    return Value < 0 ? QLatin1Char('-') + digits : digits;
}

double Interpolate(double X, double X1, double X2, double Y1, double Y2)
{
    // Values outside [X1, X2] clamp to the end values, and when X1 equals X2 no division is
    // reached.
    if (X <= X1)
        return Y1;
    if (X >= X2)
        return Y2;
    return Y1 + (Y2 - Y1) * ((X - X1) / (X2 - X1));
}

qint32 UnsignedWord(qint16 Value)
{
    // Example: -1 becomes 65535.
    return Value < 0 ? static_cast<qint32>(Value) + 65536 : Value;
}

bool HasWordImage(qint32 Value)
{
    return Value >= -32768 && Value <= 65535;
}

qint16 SignedWord(qint32 Value)
{
    Q_ASSERT(HasWordImage(Value));
    // Keeps only the low 16 bits: 65535 becomes -1, and -1 stays -1.
    return static_cast<qint16>(static_cast<quint16>(Value & 0xFFFF));
}

qint64 RoundHalfEven(double Value)
{
    if (std::isnan(Value))
        return 0;
    constexpr double limit = 9223372036854774784.0; // largest double below 2^63
    // Values at or beyond the limit saturate instead of overflowing the conversion; NaN gives 0.
    if (Value >= limit)
        return std::numeric_limits<qint64>::max();
    if (Value <= -limit)
        return std::numeric_limits<qint64>::min();
    // nearbyint rounds in the current floating-point mode, which by default sends halves to even.
    return static_cast<qint64>(std::nearbyint(Value));
}

} // namespace Global
