/*
 * Implements decimal numbers held as a sign and two digit strings. Parse and FromDouble build
 * them, and Normalize enforces the form with no leading whole zeros and no trailing fraction
 * zeros, which comparison, rounding and ToInteger rely on. Rounded carries out both rounding modes
 * by cutting the combined digit string and carrying with Increment. Parse, FromDouble and Rounded
 * finish with Normalize, so a zero built by them is never negative.
 */
#include "DecimalText.h"

#include <cmath>

namespace {

// Only space and tab count as blanks; other whitespace makes Parse fail.
bool IsBlank(QChar C)
{
    return C == QLatin1Char(' ') || C == QLatin1Char('\t');
}

bool IsDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// Adds one to the last digit of Digits (all '0'..'9'); grows on carry out.
QString Increment(QString Digits)
{
    int i = Digits.size() - 1;
    while (i >= 0 && Digits[i] == QLatin1Char('9')) {
        Digits[i] = QLatin1Char('0');
        --i;
    }
    // Example: "99" becomes "00" and then "100".
    if (i < 0)
        return QLatin1Char('1') + Digits;
    Digits[i] = QChar(Digits[i].unicode() + 1);
    return Digits;
}

int CompareMagnitude(const QString& WholeA, const QString& FracA, const QString& WholeB, const QString& FracB)
{
    // Because Whole has no leading zeros, a longer whole part means a larger magnitude.
    if (WholeA.size() != WholeB.size())
        return WholeA.size() < WholeB.size() ? -1 : 1;
    if (int c = WholeA.compare(WholeB); c != 0)
        return c < 0 ? -1 : 1;
    const int n = std::max(FracA.size(), FracB.size());
    // Fractions are padded to equal length and then compared as text: 0.5 against 0.45 compares
    // "50" with "45".
    const QString a = FracA.leftJustified(n, QLatin1Char('0'));
    const QString b = FracB.leftJustified(n, QLatin1Char('0'));
    if (int c = a.compare(b); c != 0)
        return c < 0 ? -1 : 1;
    return 0;
}

} // namespace

std::optional<DecimalText> DecimalText::Parse(const QString& Text)
{
    int i = 0;
    const int n = Text.size();
    while (i < n && IsBlank(Text[i]))
        ++i;
    DecimalText d;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
        d.Negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    const int wholeStart = i;
    while (i < n && IsDigit(Text[i]))
        ++i;
    d.Whole = Text.mid(wholeStart, i - wholeStart);
    if (i < n && Text[i] == QLatin1Char('.')) {
        ++i;
        const int fracStart = i;
        while (i < n && IsDigit(Text[i]))
            ++i;
        d.Fraction = Text.mid(fracStart, i - fracStart);
    }
    // A lone sign or "." is refused; ".5" and "5." are accepted.
    if (d.Whole.isEmpty() && d.Fraction.isEmpty())
        return std::nullopt;
    while (i < n && IsBlank(Text[i]))
        ++i;
    // Anything after the trailing blanks makes the whole text invalid.
    if (i != n)
        return std::nullopt;
    d.Normalize();
    return d;
}

std::optional<DecimalText> DecimalText::FromDouble(double Value)
{
    if (!std::isfinite(Value))
        return std::nullopt;
    // "d.dddddddddddddde+XX", correctly rounded from the binary value.
    const QString text = QString::number(Value, 'e', SignificantDigits - 1);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    auto d = Parse(text.left(e));
    if (!d)
        return std::nullopt;
    // The exponent moves the point: "1.23450000000000e+03" gives point 1 + 3 = 4, so Whole is
    // "1234" and Fraction, once normalized, is "5".
    const int exponent = text.mid(e + 1).toInt();
    QString digits = d->Whole + d->Fraction;
    const int point = static_cast<int>(d->Whole.size()) + exponent;
    if (point <= 0) {
        d->Whole.clear();
        // Example: "1.25000000000000e-03" gives point -2, so Fraction is "00125".
        d->Fraction = QString(-point, QLatin1Char('0')) + digits;
    } else {
        if (digits.size() < point)
            digits = digits.leftJustified(point, QLatin1Char('0'));
        d->Whole = digits.left(point);
        d->Fraction = digits.mid(point);
    }
    d->Normalize();
    return d;
}

void DecimalText::Normalize()
{
    int lead = 0;
    while (lead < Whole.size() && Whole[lead] == QLatin1Char('0'))
        ++lead;
    Whole.remove(0, lead);
    int end = Fraction.size();
    while (end > 0 && Fraction[end - 1] == QLatin1Char('0'))
        --end;
    Fraction.truncate(end);
    if (IsZero())
        Negative = false;
}

bool DecimalText::IsZero() const
{
    return Whole.isEmpty() && Fraction.isEmpty();
}

DecimalText DecimalText::Rounded(int Places, bool HalfEven) const
{
    const QString digits = Whole + Fraction;
    // How many leading digits stay; below zero even the first digit is past the cut.
    const qsizetype kept = Whole.size() + Places;
    if (kept >= digits.size())
        return *this;
    DecimalText r;
    // Everything lies past the cut and the first digit is below it, so the result is zero; 5 at -2
    // places gives 0.
    if (kept < 0)
        return r;
    const QChar next = digits[kept];
    bool up = next > QLatin1Char('5');
    if (next == QLatin1Char('5')) {
        const bool restNonZero = digits.size() > kept + 1; // trailing zeros were trimmed
        if (!HalfEven || restNonZero) {
            up = true;
        } else {
            // With kept 0 the digit before the cut is an implicit 0, which is even, so a bare half
            // rounds down.
            const int last = kept == 0 ? 0 : digits[kept - 1].unicode() - '0';
            up = (last % 2) != 0;
        }
    }
    QString head = digits.left(kept);
    if (up)
        head = Increment(head);
    r.Negative = Negative;
    if (Places >= 0) {
        // A carry that lengthens head lengthens the whole part: 9.96 at 1 place gives "99", then
        // "100", and so 10.
        r.Whole = head.left(head.size() - Places);
        r.Fraction = head.right(Places);
    } else {
        r.Whole = head + QString(-Places, QLatin1Char('0'));
    }
    r.Normalize();
    return r;
}

DecimalText DecimalText::RoundedAwayFromZero(int Places) const
{
    return Rounded(Places, false);
}

DecimalText DecimalText::RoundedHalfEven(int Places) const
{
    return Rounded(Places, true);
}

DecimalText DecimalText::RoundedSignificant(int Digits) const
{
    if (IsZero())
        return *this;
    int leadingZeros = 0;
    if (Whole.isEmpty()) {
        // The loop ends because a normalized nonzero fraction contains a nonzero digit.
        while (Fraction[leadingZeros] == QLatin1Char('0'))
            ++leadingZeros;
    }
    // Example: 0.0012345 to 3 digits has 2 leading zeros, so it rounds at 3 - 0 + 2 = 5 places,
    // giving 0.00123.
    return Rounded(Digits - static_cast<int>(Whole.size()) + leadingZeros, false);
}

QString DecimalText::ToString(int Places) const
{
    Places = std::max(Places, 0);
    QString s = Negative ? QStringLiteral("-") : QString();
    s += Whole.isEmpty() ? QStringLiteral("0") : Whole;
    // Extra digits are cut without rounding, and missing digits are padded with zeros.
    if (Places > 0)
        s += QLatin1Char('.') + Fraction.left(Places).leftJustified(Places, QLatin1Char('0'));
    return s;
}

int DecimalText::Compare(const DecimalText& Other) const
{
    // Comparing signs first is sound because zero is never marked negative.
    if (Negative != Other.Negative)
        return Negative ? -1 : 1;
    const int m = CompareMagnitude(Whole, Fraction, Other.Whole, Other.Fraction);
    return Negative ? -m : m;
}

std::optional<qint64> DecimalText::ToInteger() const
{
    // A whole part longer than 19 digits cannot fit in 64 bits; a 19-digit value that is out of
    // range fails in toLongLong.
    if (!Fraction.isEmpty() || Whole.size() > 19)
        return std::nullopt;
    if (Whole.isEmpty())
        return 0;
    bool ok = false;
    // The sign is parsed together with the digits, so the most negative qint64 converts as well.
    const qint64 v = (Negative ? QLatin1Char('-') + Whole : Whole).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}
