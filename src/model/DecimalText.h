#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A decimal number kept as its digits, so typed text rounds exactly as written
// (12.345 to two places is 12.35, which a binary double would not give).
class DecimalText
{
public:
    // The digits of a double's decimal form, and of a number that Format rounds.
    static constexpr int SignificantDigits = 15;

    // Numeric text only: optional blanks, optional sign, digits with an optional
    // fractional part. Anything else gives nothing.
    static std::optional<DecimalText> Parse(const QString& Text);
    // Value's decimal form at 15 significant digits; nothing for NaN or infinity.
    static std::optional<DecimalText> FromDouble(double Value);

    // Places may be negative: -2 rounds to hundreds.
    DecimalText RoundedAwayFromZero(int Places) const;
    DecimalText RoundedHalfEven(int Places) const;
    // At most Digits significant digits, halves away from zero.
    DecimalText RoundedSignificant(int Digits) const;

    // Exactly Places decimals (none when Places <= 0), "-" only when not zero.
    QString ToString(int Places) const;
    // -1, 0, 1.
    int Compare(const DecimalText& Other) const;
    // The integer part when there are no nonzero decimals and it fits 64 bits.
    std::optional<qint64> ToInteger() const;
    bool IsZero() const;

private:
    DecimalText Rounded(int Places, bool HalfEven) const;
    void Normalize();

    bool Negative = false;
    QString Whole;    // no leading zeros; empty for 0
    QString Fraction; // no trailing zeros
};
