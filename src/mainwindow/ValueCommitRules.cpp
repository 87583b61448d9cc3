#include "ValueCommitRules.h"

#include "ClassHalvo.h"
#include "Global.h"
#include "MessageBoxService.h"

#include <algorithm>
#include <limits>

namespace {

const QString RuleCaption = QStringLiteral("Invalid Value");

// The suggested value of a message, kept printable whatever the other value is.
qint32 Clamp32(qint64 Value)
{
    return static_cast<qint32>(
        std::clamp<qint64>(Value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

bool Refuse(const QString& Message)
{
    Global::ShowMessageBox(Message, MsgBox::OkOnly + MsgBox::Exclamation, RuleCaption);
    return false;
}

} // namespace

ValueCommitRules::ValueCommitRules(ClassHalvo& Model)
    : Halvo(Model)
{
}

ValueCommitRules::CommitResult ValueCommitRules::ValidateAndWriteTextBoxVal(int Tag, const QString& Text)
{
    Q_ASSERT(Tag > 0 && Tag < Halvo.ParamCount());
    CommitResult result;
    const QString typed = Global::StripUnitSuffix(Halvo, Text, Tag);
    // Not numeric, or too large for 32 bits: both are out of range.
    const std::optional<qint32> raw = Global::TextToRaw(Halvo, typed, Tag);
    if (!raw || *raw < Halvo.ParamMin(Tag) || *raw > Halvo.ParamMax(Tag)) {
        ShowRangeMessage(Tag);
        return result;
    }
    if (!CheckDistanceRules(Tag, *raw))
        return result;

    Halvo.SetParamValue(Tag, *raw);
    // The model's own value: the write may have been refused (read-only) or,
    // while it waited for the line, followed by another.
    result.Cells.append({Tag, Halvo.FormatRaw(Halvo.ParamValue(Tag), Tag)});
    if (Tag == FarDistance && Halvo.ParamValue(OperatingMode) == DiameterMode) {
        WriteDerivedNearDistance(Halvo);
        result.Cells.append({NearDistance, Halvo.FormatRaw(Halvo.ParamValue(NearDistance), NearDistance)});
    }
    result.Written = true;
    return result;
}

void ValueCommitRules::ShowRangeMessage(int Tag) const
{
    // Neither icon nor caption of its own.
    Global::ShowMessageBox(QStringLiteral("Please enter a value between ") +
                               Halvo.FormatRaw(Halvo.ParamMin(Tag), Tag) + QStringLiteral(" and ") +
                               Halvo.FormatRaw(Halvo.ParamMax(Tag), Tag),
                           MsgBox::OkOnly);
}

bool ValueCommitRules::CheckDistanceRules(int Tag, qint32 Value)
{
    // 64 bits, so a value near the ends of the 32-bit range cannot wrap a test.
    const qint64 v = Value;
    const auto p = [this](int Param) { return static_cast<qint64>(Halvo.ParamValue(Param)); };

    switch (Tag) {
    case MinRange:
        if (v + MinRangeGap > p(NearDistance))
            return Refuse(QStringLiteral("The Min Range must be at least 1.06\" less than the Near Distance value. "
                                         "Please enter a value of ") +
                          Halvo.FormatRaw(Clamp32(p(NearDistance) - MinRangeGap), MinRange) +
                          QStringLiteral(" or lesser for Min Range or increase the Near Distance value."));
        return true;
    case MaxRange:
        if (v < p(FarDistance))
            return Refuse(QStringLiteral("The Max Range must be greater than the Far Distance."));
        return true;
    case NearDistance:
        if (v > p(FarDistance))
            return Refuse(QStringLiteral("The Near Distance must be less than the Far Distance."));
        if (v - MinRangeGap < p(MinRange))
            return Refuse(QStringLiteral("The Near Distance must be at least 1.06\" greater than the Min Range value. "
                                         "Please enter a value of ") +
                          Halvo.FormatRaw(Clamp32(p(MinRange) + MinRangeGap), NearDistance) +
                          QStringLiteral(" or greater for the Near Distance or decrease the Min Range value."));
        return true;
    case FarDistance:
        if (v >= p(NearDistance)) {
            if (v > p(MaxRange))
                return Refuse(QStringLiteral("The Far Distance must be less than the Max Range Distance."));
        } else if (p(OperatingMode) != DiameterMode) {
            return Refuse(QStringLiteral("The Far Distance must be greater than the Near Distance."));
        }
        return true;
    case CoreDiameter:
        if (v >= p(MaxDiameter))
            return Refuse(QStringLiteral("The Core Diameter must be less than than the Max Diameter."));
        return true;
    case MaxDiameter:
        if (v <= p(CoreDiameter))
            return Refuse(QStringLiteral("The Max Diameter must be greater than than the Core Diameter."));
        return true;
    default:
        return true;
    }
}

qint32 ValueCommitRules::DerivedNearDistance(const ClassHalvo& Model)
{
    const qint64 thickness = static_cast<qint64>(Model.ParamValue(MaxDiameter)) - Model.ParamValue(CoreDiameter);
    const double near = static_cast<double>(Model.ParamValue(FarDistance)) - static_cast<double>(thickness) / 2.0;
    const qint64 rounded = Global::RoundHalfEven(near);
    // Never a value the unit would refuse; min before max, so a presets row with
    // its limits crossed still gives one of them.
    return static_cast<qint32>(
        std::min<qint64>(std::max<qint64>(rounded, Model.ParamMin(NearDistance)), Model.ParamMax(NearDistance)));
}

void ValueCommitRules::WriteDerivedNearDistance(ClassHalvo& Model)
{
    Model.SetParamValue(NearDistance, DerivedNearDistance(Model));
}
