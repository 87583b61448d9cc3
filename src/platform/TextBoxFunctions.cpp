/*
 * Checks that an entry field holds a number within given limits and, if asked, rewrites it as a
 * whole number. The typed text is compared exactly as decimal text against the limits, not as
 * doubles. On failure a warning is shown over the active window.
 */
#include "TextBoxFunctions.h"

#include "DecimalText.h"
#include "Global.h"
#include "MessageBoxService.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

#include <limits>

namespace TextBoxFunctions {

void SelectAllText(QLineEdit* Box)
{
    // Selecting from 0 for the full length selects all the text and leaves the cursor at its end.
    Box->setSelection(0, Box->text().size());
}

namespace {

QString PlainNumber(double Value)
{
    // 'f' with FloatingPointShortest writes the fewest digits that read back as the same double
    // and never an exponent, so 0.1 shows as "0.1" and 1e6 as "1000000".
    return QString::number(Value, 'f', QLocale::FloatingPointShortest);
}

// The typed value when it is numeric and inside the limits, compared exactly.
std::optional<DecimalText> ValueInRange(const QString& Text, double MinValue, double MaxValue)
{
    const auto value = DecimalText::Parse(Text);
    const auto low = DecimalText::FromDouble(MinValue);
    const auto high = DecimalText::FromDouble(MaxValue);
    // If the text or either limit cannot be parsed, the result is empty, so an unparsable limit
    // rejects every text.
    if (!value || !low || !high || value->Compare(*low) < 0 || value->Compare(*high) > 0)
        return std::nullopt;
    return value;
}

} // namespace

// The range is tested on the value as typed, before any rounding.
bool ValidateTextBoxValue(QLineEdit* Box, const QString& FieldName, double MinValue, double MaxValue,
                          bool MakeInteger)
{
    if (const auto value = ValueInRange(Box->text(), MinValue, MaxValue)) {
        if (!MakeInteger)
            return true;
        // Half-even rounding sends 2.5 to 2 and 3.5 to 4. A whole number outside -32768..32767
        // falls through to the warning even though it passed the range test.
        const auto whole = value->RoundedHalfEven(0).ToInteger();
        if (whole && *whole >= std::numeric_limits<qint16>::min() && *whole <= std::numeric_limits<qint16>::max()) {
            Box->setText(QString::number(*whole));
            return true;
        }
    }
    const QString prompt = QStringLiteral("Please enter a numeric value between\r\n%1 and %2 for %3.")
                               .arg(PlainNumber(MinValue), PlainNumber(MaxValue), FieldName);
    Global::MessageBoxes().Show(QApplication::activeWindow(), prompt, MsgBox::OkOnly + MsgBox::Exclamation,
                                QString::fromLatin1(Global::AppTitle));
    return false;
}

bool IsValueInRange(const QString& Text, double MinValue, double MaxValue)
{
    return ValueInRange(Text, MinValue, MaxValue).has_value();
}

} // namespace TextBoxFunctions
