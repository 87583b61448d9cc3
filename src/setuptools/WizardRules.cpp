/*
 * Holds the setup wizard's rules with no widgets. It sets the page order for the two paths: the
 * distance path runs mode, far, near, finish, and the diameter path runs mode, diameters, core
 * distance, drive mode, finish. It also holds the checks that gate Next and the arithmetic on
 * entered texts, done in hundredths with halves rounded to even. PlanFinish turns a snapshot of
 * the entries into raw parameter values through the model's formats. WriteFinish then sends those
 * values to the model in a fixed order, deriving the range parameters from the distances it has
 * just written. Nothing here keeps state between calls.
 */
#include "WizardRules.h"

#include "ClassHalvo.h"
#include "DecimalText.h"
#include "DistanceRules.h"
#include "Global.h"
#include "UnitParams.h"


namespace {

// Page indexes lie between FirstStep (0, the welcome page) and LastStep (7, the finish page); the
// dialog stacks its pages in this same order.
constexpr int StepMode = 1;
constexpr int StepFar = 2;
constexpr int StepNear = 3;
constexpr int StepDiameters = 4;
constexpr int StepCoreDistance = 5;
constexpr int StepDriveMode = 6;

// Range margins: 5.00 inches.
constexpr qint32 RangeMargin = 500;
// The smallest distance to a full roll the unit can measure, in hundredths.
constexpr qint64 MinDistanceToMax = 600;

// Shared by every page whose check needs a recording that has not been made yet.
const QString RecordMessage = QStringLiteral("You must click the Record button to proceed.");

// A text in hundredths, as a box with two decimals shows it.
std::optional<qint64> Hundredths(const QString& Text)
{
    // Rounds to two places first and then drops the point, so the digits read as an integer. For
    // example, 6.005 rounds to 6.01, prints as 6.01 and becomes 601. A text that is no number
    // gives nothing.
    const auto number = DecimalText::Parse(Text);
    if (!number)
        return std::nullopt;
    const auto scaled = DecimalText::Parse(number->RoundedAwayFromZero(2).ToString(2).remove(QLatin1Char('.')));
    return scaled ? scaled->ToInteger() : std::nullopt;
}

// Numerator / Denominator (> 0) to the nearest integer, halves to even.
qint64 DivideHalfEven(qint64 Numerator, qint64 Denominator)
{
    Q_ASSERT(Denominator > 0);
    // C++ division truncates toward zero, so a negative remainder is moved into 0..Denominator-1
    // by stepping the quotient down, which makes the quotient the floor. For example, -7/2 gives
    // -3 remainder -1, adjusted to -4 remainder 1.
    qint64 quotient = Numerator / Denominator;
    qint64 remainder = Numerator % Denominator;
    if (remainder < 0) {
        remainder += Denominator;
        --quotient;
    }
    // Rounds up past the half; on an exact half only an odd floor steps up. So 7/2 has floor 3,
    // which is odd, and gives 4; 5/2 has floor 2 and stays 2; -7/2 has floor -4 and stays -4.
    if (2 * remainder > Denominator || (2 * remainder == Denominator && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

// True only for the Distance option; an unselected mode (-1) counts as the diameter path.
bool Distance(const WizardRules::Entries& Entered)
{
    return Entered.HalvoMode == WizardRules::ModeDistance;
}

} // namespace

// The distance path skips pages 4 to 6 and jumps from Near (3) straight to the finish page. The
// diameter path goes from the mode page to 4 and then one page at a time to 7. The finish page
// returns itself.
int WizardRules::NextStep(int Step, const Entries& Entered)
{
    switch (Step) {
    case StepMode:
        return Distance(Entered) ? StepFar : StepDiameters;
    case StepNear:
        return LastStep;
    case LastStep:
        return LastStep;
    default:
        return Step + 1;
    }
}

// Mirrors NextStep: the diameter page goes back to the mode page, and the finish page goes back to
// Near on the distance path. Otherwise it moves one page back, never below FirstStep.
int WizardRules::BackStep(int Step, const Entries& Entered)
{
    if (Step == StepDiameters)
        return StepMode;
    if (Step == LastStep && Distance(Entered))
        return StepNear;
    return Step > FirstStep ? Step - 1 : FirstStep;
}

WizardRules::NavButtons WizardRules::NavButtonStates(int Step)
{
    // Back is off only on the welcome page and Next only on the finish page; Finish is on only on
    // the finish page.
    return NavButtons{Step != FirstStep, Step != LastStep, Step == LastStep};
}

QString WizardRules::ValidateStep(int Step, const Entries& Entered)
{
    switch (Step) {
    case StepMode:
        if (Entered.HalvoMode < 0)
            return QStringLiteral("Please select a mode.");
        break;
    case StepFar:
    case StepNear: {
        // The Far and Near pages share this check and differ only in which recording and voltage
        // box they look at.
        const int i = Step == StepFar ? RecordFar : RecordNear;
        if (!Entered.Recorded[i])
            return RecordMessage;
        if (Entered.VoltageOutput[i].isEmpty())
            return QStringLiteral("Please enter an output voltage value.");
        // Finish writes the two recordings as Far and Near Distance.
        if (Step == StepNear && Entered.Recorded[RecordFar])
            return DistanceRules::NearFarMessage(*Entered.Recorded[RecordNear], *Entered.Recorded[RecordFar]);
        break;
    }
    case StepDiameters: {
        if (Entered.CoreDia.isEmpty())
            return QStringLiteral("Please enter a value for Core Diameter.");
        if (Entered.MaxDia.isEmpty())
            return QStringLiteral("Please enter a value for Max Diameter.");
        // Both texts are non-empty here. Max must compare strictly greater, so equal diameters
        // fail, and a text that does not parse gives the same message.
        const auto core = DecimalText::Parse(Entered.CoreDia);
        const auto max = DecimalText::Parse(Entered.MaxDia);
        if (!core || !max || max->Compare(*core) <= 0)
            return QStringLiteral("The 'Max Diameter' must be greater than the 'Core Diameter'.");
        break;
    }
    case StepCoreDistance: {
        if (!Entered.Recorded[RecordCore])
            return RecordMessage;
        // Reads the distance-to-max caption, which holds NoReading when it could not be computed.
        // That text does not parse, so it fails just like a reading under 600 hundredths.
        const auto toMax = Hundredths(Entered.DistToMax);
        if (!toMax || *toMax < MinDistanceToMax)
            return QStringLiteral("The 'Distance To Max' reading must be greater than or equal to 6.00 Inches. "
                                  "Please decrease the 'Max Dia' setting or move HalvorantPro farther from core.");
        break;
    }
    case StepDriveMode:
        if (Entered.DriveMode < 0)
            return QStringLiteral("Please select the drive mode.");
        break;
    default:
        break;
    }
    return QString();
}

QString WizardRules::FormatEntry(const QString& Text)
{
    return Global::FormatNumber(Text, DisplayPlaces);
}

QString WizardRules::ReadingText(qint32 Raw, int DecimalPlaces)
{
    return Global::FormatNumber(Global::RawToText(Raw, DecimalPlaces), DisplayPlaces);
}

// The core surface sits at DistToCore, and a full roll's radius exceeds the core's by (max - core)
// / 2. For example, to core 20, core 3 and max 30 give 20 - 15 + 1.5 = 6.50.
QString WizardRules::DistanceToMax(const QString& DistToCore, const QString& CoreDia, const QString& MaxDia)
{
    const auto toCore = Global::NumberOfText(DistToCore);
    const auto core = Global::NumberOfText(CoreDia);
    const auto max = Global::NumberOfText(MaxDia);
    if (!toCore || !core || !max)
        return QString();
    return Global::FormatNumber(*toCore - *max / 2 + *core / 2, DisplayPlaces);
}

std::optional<qint32> WizardRules::TorqueFarVoltage(const QString& CoreDia, const QString& MaxDia)
{
    const auto core = Hundredths(CoreDia);
    const auto max = Hundredths(MaxDia);
    // Works in hundredths so the ratio is exact. Core 3.00 and max 30.00 become 300 and 3000, and
    // 1000 x 300 / 3000 = 100. Core 0.01 with max 20.00 gives 0.5, which rounds to 0. A max of
    // zero or less, a negative core or a core above max gives nothing.
    if (!core || !max || *max <= 0 || *core < 0 || *core > *max)
        return std::nullopt;
    return static_cast<qint32>(DivideHalfEven(1000 * *core, *max));
}

WizardRules::RangeValues WizardRules::RangesFromNearFar(qint32 Far, qint32 Near, qint32 PresetFar,
                                                        qint32 PresetNear, qint32 PresetMaxRange,
                                                        qint32 PresetMinRange)
{
    // Widened to 64 bits so the 500-hundredth margin cannot overflow before the comparison. Each
    // bound falls back to its preset when the margin carries it past the preset distance. For
    // example, Far 3000 gives 3500, and with a preset Far of 3200, MaxRange becomes the preset
    // MaxRange.
    const qint64 maxRange = qint64(Far) + RangeMargin;
    const qint64 minRange = qint64(Near) - RangeMargin;
    return RangeValues{maxRange > PresetFar ? PresetMaxRange : static_cast<qint32>(maxRange),
                       minRange < PresetNear ? PresetMinRange : static_cast<qint32>(minRange)};
}

std::optional<WizardRules::FinishValues> WizardRules::PlanFinish(const ClassHalvo& Halvo, const Entries& Entered)
{
    // Converts a text to the given parameter's raw value using the format the model keeps for that
    // parameter; a text that does not convert gives nothing.
    const auto raw = [&Halvo](const QString& Text, int Tag) { return Global::TextToRaw(Halvo.FormatOf(Tag), Text); };
    FinishValues values{};
    values.SaveSettings = Entered.SaveSettings;
    // Distance mode: the two recorded raw readings become Far and Near Distance and the two
    // entered voltages become the voltages. No diameters are set.
    if (Distance(Entered)) {
        const auto farVoltage = raw(Entered.VoltageOutput[RecordFar], UnitParams::ParamFarVoltage);
        const auto nearVoltage = raw(Entered.VoltageOutput[RecordNear], UnitParams::ParamNearVoltage);
        if (!Entered.Recorded[RecordFar] || !Entered.Recorded[RecordNear] || !farVoltage || !nearVoltage)
            return std::nullopt;
        values.Mode = UnitParams::ModeDistance;
        values.Far = *Entered.Recorded[RecordFar];
        values.Near = *Entered.Recorded[RecordNear];
        values.FarVoltage = *farVoltage;
        values.NearVoltage = *nearVoltage;
        return values;
    }
    // Diameter path: the distance to core and distance to max shown in the graphic after the core
    // recording become Far and Near Distance.
    const auto far = raw(Entered.Graphic[2], UnitParams::ParamFarDistance);
    const auto near = raw(Entered.Graphic[3], UnitParams::ParamNearDistance);
    if (!far || !near || Entered.DriveMode < 0)
        return std::nullopt;
    values.Far = *far;
    values.Near = *near;
    // A torque drive still runs the unit in distance mode, with the far voltage scaled by core /
    // max and the near voltage fixed at 1000.
    if (Entered.DriveMode == DriveTorque) {
        const auto farVoltage = TorqueFarVoltage(Entered.Graphic[0], Entered.Graphic[1]);
        if (!farVoltage)
            return std::nullopt;
        values.Mode = UnitParams::ModeDistance;
        values.FarVoltage = *farVoltage;
        values.NearVoltage = 1000;
        return values;
    }
    // A velocity drive runs the unit in diameter mode with both diameters written and the voltages
    // fixed at 1000 and 0.
    values.Mode = UnitParams::ModeDiameter;
    values.CoreDiameter = raw(Entered.Graphic[0], UnitParams::ParamCoreDiameter);
    values.MaxDiameter = raw(Entered.Graphic[1], UnitParams::ParamMaxDiameter);
    if (!values.CoreDiameter || !values.MaxDiameter)
        return std::nullopt;
    values.FarVoltage = 1000;
    values.NearVoltage = 0;
    return values;
}

void WizardRules::WriteFinish(ClassHalvo& Halvo, const FinishValues& Values)
{
    // Order matters here: Far and Near Distance go before SetRangesFromNearFar, which reads them
    // back from the model, and the store command is sent last, after every other write.
    Halvo.SetParamValue(UnitParams::ParamMode, Values.Mode);
    // The diameters are present only in the velocity plan, so other plans leave them untouched.
    if (Values.CoreDiameter)
        Halvo.SetParamValue(UnitParams::ParamCoreDiameter, *Values.CoreDiameter);
    if (Values.MaxDiameter)
        Halvo.SetParamValue(UnitParams::ParamMaxDiameter, *Values.MaxDiameter);
    Halvo.SetParamValue(UnitParams::ParamFarDistance, Values.Far);
    Halvo.SetParamValue(UnitParams::ParamNearDistance, Values.Near);
    SetRangesFromNearFar(Halvo);
    Halvo.SetParamValue(UnitParams::ParamFarVoltage, Values.FarVoltage);
    Halvo.SetParamValue(UnitParams::ParamNearVoltage, Values.NearVoltage);
    if (Values.SaveSettings)
        Halvo.SetParamValue(UnitParams::ParamSaveChanges, UnitParams::SaveChangesStore);
}

void WizardRules::SetRangesFromNearFar(ClassHalvo& Halvo)
{
    using namespace UnitParams;
    // Reads the model's current Far and Near Distance, so it gives the new ranges only after those
    // two have been written.
    const RangeValues ranges =
        RangesFromNearFar(Halvo.ParamValue(ParamFarDistance), Halvo.ParamValue(ParamNearDistance),
                          Halvo.ParamPreset(ParamFarDistance), Halvo.ParamPreset(ParamNearDistance),
                          Halvo.ParamPreset(ParamMaxRange), Halvo.ParamPreset(ParamMinRange));
    Halvo.SetParamValue(UnitParams::ParamMaxRange, ranges.MaxRange);
    Halvo.SetParamValue(UnitParams::ParamMinRange, ranges.MinRange);
}

void WizardRules::PresetRanges(ClassHalvo& Halvo)
{
    // Min Range is written before Max Range, each set to its model preset.
    Halvo.SetParamValue(UnitParams::ParamMinRange, Halvo.ParamPreset(UnitParams::ParamMinRange));
    Halvo.SetParamValue(UnitParams::ParamMaxRange, Halvo.ParamPreset(UnitParams::ParamMaxRange));
}
