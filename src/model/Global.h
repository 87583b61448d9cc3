#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// Conversions between raw register values and display or typed text, the
// 16-bit register images and clamped interpolation. The main window's message
// box, ShowMessageBox, is with the platform services (MessageBoxService.h).
// How a parameter's value is written as text (decimals, unit code and texts,
// the largest enumeration index), handed to the conversions as a value: the
// model uses them, never the other way round. The whole row is ParamDef.
struct ParamFormat
{
    static constexpr int UnitTextCount = 6;
    int DecimalPlaces = 0;
    int UnitCode = 0;
    qint32 Max = 0;
    // The unit code's texts: the suffix at 0, or one text per enumeration value.
    std::array<QString, UnitTextCount> UnitTexts;
};

namespace Global {

inline constexpr const char* AppTitle = "Vantelo";

// Numeric text: optional sign, digits with an optional fractional part, blanks
// allowed around it. Empty text is not numeric.
bool IsNumericText(const QString& Text);

// A number text's value; nothing when it is not numeric or too large for a double.
std::optional<double> NumberOfText(const QString& Text);
// The text of Format(Value, "0"), "0.00" or "##0.00" with Places decimals: the
// value's decimal form at 15 significant digits, halves away from zero. A text
// is taken as the number it denotes; empty when it is not numeric.
QString FormatNumber(double Value, int Places);
QString FormatNumber(const QString& Text, int Places);

// Typed text to raw value at the parameter's decimal places. Empty when the
// text is not numeric or the raw value does not fit 32 bits.
std::optional<qint32> TextToRaw(const ParamFormat& Format, const QString& Text);
QString StripUnitSuffix(const ParamFormat& Format, const QString& Text);
// The number Text denotes with the parameter's decimal places, halves away
// from zero. Empty when Text is not numeric.
QString FormatDecimalPlaces(const ParamFormat& Format, const QString& Text);
QString FormatDecimalPlaces(const QString& Text, int DecimalPlaces);
std::optional<qint32> RemoveDecimalPoint(const QString& Text);
QString ApplyUnitText(const ParamFormat& Format, const QString& Text);
QString RawToText(qint32 Value, int DecimalPlaces);
double Interpolate(double X, double X1, double X2, double Y1, double Y2);
qint32 UnsignedWord(qint16 Value);
// Register image; only defined for -32768..65535 (callers check HasWordImage).
qint16 SignedWord(qint32 Value);
bool HasWordImage(qint32 Value);
// Fractional to whole number, halves to the even neighbour.
qint64 RoundHalfEven(double Value);

} // namespace Global
