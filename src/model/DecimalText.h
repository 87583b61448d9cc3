#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A decimal number kept as its digits, so typed text rounds exactly as written
// (12.345 to two places is 12.35, which a binary double would not give).
class DecimalText
{
public:
    // Numeric text only: optional blanks, optional sign, digits with an optional
    // fractional part. Anything else gives nothing.
    static std::optional<DecimalText> Parse(const QString& Text);
    // The shortest decimal that reads back as Value; nothing for NaN or infinity.
    static std::optional<DecimalText> FromDouble(double Value);

    DecimalText RoundedAwayFromZero(int Places) const;
    DecimalText RoundedHalfEven(int Places) const;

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
