/*
 * Commits a typed value for one parameter in this order: text to raw value, the parameter's
 * limits, the distance and diameter rules against the model's other current values, and only then
 * the write. A refusal at any step returns its message with nothing written. A write returns the
 * cells to show, read back from the model, plus the derived Near Distance when Far Distance is
 * written in diameter mode.
 */
#include "ValueCommitRules.h"

#include "ClassHalvo.h"
#include "DistanceRules.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "UnitParams.h"

#include <algorithm>
#include <limits>

using namespace UnitParams;

namespace {

// Caption of the distance-rule refusals; the range message has none.
const QString RuleCaption = QStringLiteral("Invalid Value");

// The suggested value of a message, kept printable whatever the other value is.
qint32 Clamp32(qint64 Value)
{
    // Example: a Near Distance at the 32-bit minimum, less MinRangeGap, is below what qint32 can
    // hold; clamping gives the minimum instead of a wrapped number.
    return static_cast<qint32>(
        std::clamp<qint64>(Value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

RuleMessage Refuse(const QString& Message)
{
    return {Message, MsgBox::OkOnly + MsgBox::Exclamation, RuleCaption};
}

} // namespace

ValueCommitRules::ValueCommitRules(ClassHalvo& Model)
    : Halvo(Model)
{
}

ValueCommitRules::CommitResult ValueCommitRules::ValidateAndWriteTextBoxVal(int Tag, const QString& Text)
{
    // Tag must be a parameter number from 1 to ParamCount − 1; the check runs only in debug
    // builds.
    Q_ASSERT(Tag > 0 && Tag < Halvo.ParamCount());
    CommitResult result;
    const ParamFormat format = Halvo.FormatOf(Tag);
    // Not numeric, or too large for 32 bits: both are out of range.
    const std::optional<qint32> raw = Global::TextToRaw(format, Global::StripUnitSuffix(format, Text));
    // The limits come first, so the distance rules only see values within them. Text that gives no
    // raw value gets the same range message.
    if (!raw || *raw < Halvo.ParamMin(Tag) || *raw > Halvo.ParamMax(Tag)) {
        result.Message = RangeMessage(Tag);
        return result;
    }
    result.Message = CheckDistanceRules(Tag, *raw);
    if (!result.Message.IsEmpty())
        return result;

    Halvo.SetParamValue(Tag, *raw);
    // The model's own value: the write may have been refused (read-only) or,
    // while it waited for the line, followed by another.
    result.Cells.append({Tag, Halvo.FormatRaw(Halvo.ParamValue(Tag), Tag)});
    // The mode is read after the write. Example: Far Distance 3000 with Max Diameter 1200 and Core
    // Diameter 400 gives Near Distance 3000 − 800 / 2 = 2600.
    if (Tag == ParamFarDistance && Halvo.ParamValue(ParamMode) == ModeDiameter) {
        WriteDerivedNearDistance(Halvo);
        const qint32 derived = Halvo.ParamValue(ParamNearDistance);
        result.Cells.append({ParamNearDistance, Halvo.FormatRaw(derived, ParamNearDistance)});
    }
    result.Written = true;
    return result;
}

RuleMessage ValueCommitRules::RangeMessage(int Tag) const
{
    // Neither icon nor caption of its own.
    return {QStringLiteral("Please enter a value between ") + Halvo.FormatRaw(Halvo.ParamMin(Tag), Tag) +
                QStringLiteral(" and ") + Halvo.FormatRaw(Halvo.ParamMax(Tag), Tag),
            MsgBox::OkOnly, QString()};
}

RuleMessage ValueCommitRules::CheckDistanceRules(int Tag, qint32 Value) const
{
    // 64 bits, so a value near the ends of the 32-bit range cannot wrap a test.
    const qint64 v = Value;
    const auto p = [this](int Param) { return static_cast<qint64>(Halvo.ParamValue(Param)); };

    switch (Tag) {
    case ParamMinRange:
        // Example: with Near Distance 500, Min Range may be at most 394. 395 gives 501 > 500 and
        // is refused.
        if (v + MinRangeGap > p(ParamNearDistance))
            return Refuse(QStringLiteral("The Min Range must be at least 1.06\" less than the Near Distance value. "
                                         "Please enter a value of ") +
                          Halvo.FormatRaw(Clamp32(p(ParamNearDistance) - MinRangeGap), ParamMinRange) +
                          QStringLiteral(" or lesser for Min Range or increase the Near Distance value."));
        return {};
    case ParamMaxRange:
        if (v < p(ParamFarDistance))
            return Refuse(QStringLiteral("The Max Range must be greater than the Far Distance."));
        return {};
    case ParamNearDistance:
        if (const QString order = DistanceRules::NearFarMessage(Value, Halvo.ParamValue(ParamFarDistance));
            !order.isEmpty())
            return Refuse(order);
        // After the order check, the gap mirrors the Min Range rule. Example: Min Range 300 needs
        // a Near Distance of at least 406.
        if (v - MinRangeGap < p(ParamMinRange))
            return Refuse(QStringLiteral("The Near Distance must be at least 1.06\" greater than the Min Range value. "
                                         "Please enter a value of ") +
                          Halvo.FormatRaw(Clamp32(p(ParamMinRange) + MinRangeGap), ParamNearDistance) +
                          QStringLiteral(" or greater for the Near Distance or decrease the Min Range value."));
        return {};
    case ParamFarDistance:
        // A Far Distance at or above Near Distance need only stay within Max Range. Below Near
        // Distance it is refused, except in diameter mode, where Near Distance is derived from it
        // after the write.
        if (v >= p(ParamNearDistance)) {
            if (v > p(ParamMaxRange))
                return Refuse(QStringLiteral("The Far Distance must be less than the Max Range Distance."));
        } else if (p(ParamMode) != ModeDiameter) {
            return Refuse(QStringLiteral("The Far Distance must be greater than the Near Distance."));
        }
        return {};
    case ParamCoreDiameter:
        // Strict on both sides: equal diameters are refused, whichever one is edited.
        if (v >= p(ParamMaxDiameter))
            return Refuse(QStringLiteral("The Core Diameter must be less than than the Max Diameter."));
        return {};
    case ParamMaxDiameter:
        if (v <= p(ParamCoreDiameter))
            return Refuse(QStringLiteral("The Max Diameter must be greater than than the Core Diameter."));
        return {};
    default:
        return {};
    }
}

qint32 ValueCommitRules::DerivedNearDistance(const ClassHalvo& Model)
{
    // Example: Far 1000, Max 301, Core 100 gives thickness 201 and near 899.5, which rounds to the
    // even 900.
    const qint64 thickness =
        static_cast<qint64>(Model.ParamValue(ParamMaxDiameter)) - Model.ParamValue(ParamCoreDiameter);
    const double near = static_cast<double>(Model.ParamValue(ParamFarDistance)) - static_cast<double>(thickness) / 2.0;
    const qint64 rounded = Global::RoundHalfEven(near);
    // Never a value the unit would refuse; min before max, so a presets row with
    // its limits crossed still gives one of them.
    return static_cast<qint32>(
        std::min<qint64>(std::max<qint64>(rounded, Model.ParamMin(ParamNearDistance)),
                         Model.ParamMax(ParamNearDistance)));
}

void ValueCommitRules::WriteDerivedNearDistance(ClassHalvo& Model)
{
    Model.SetParamValue(ParamNearDistance, DerivedNearDistance(Model));
}
