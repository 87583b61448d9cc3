#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class ClassHalvo;

// The setup wizard without its widgets: which page follows which, the checks
// before Next, the calibration arithmetic and the writes of Finish.
class WizardRules
{
public:
    static constexpr int FirstStep = 0;
    static constexpr int LastStep = 7;
    // Option indexes of the two groups; -1 when nothing is selected.
    static constexpr int ModeDistance = 0;
    static constexpr int ModeDiameter = 1;
    static constexpr int DriveTorque = 0;
    static constexpr int DriveVelocity = 1;
    // Recording indexes.
    static constexpr int RecordFar = 0;
    static constexpr int RecordNear = 1;
    static constexpr int RecordCore = 2;
    // Decimals of the window's inch and volt texts.
    static constexpr int DisplayPlaces = 2;
    // Shown in place of a distance that has not been read or recorded.
    static inline const QString NoReading = QStringLiteral("---.--");

    // What the user has entered, as the pages hold it.
    struct Entries
    {
        int HalvoMode = -1;
        int DriveMode = -1;
        std::array<std::optional<qint32>, 3> Recorded; // raw readings
        std::array<QString, 2> VoltageOutput;          // far, near
        QString CoreDia;
        QString MaxDia;
        QString DistToMax;
        // Core and max diameter as copied on leaving the diameter page, then
        // distance to core and distance to max.
        std::array<QString, 4> Graphic;
        bool SaveSettings = true;
    };

    struct NavButtons
    {
        bool Back;
        bool Next;
        bool Finish;
    };

    // Page after Next (the check has passed) and after Back.
    static int NextStep(int Step, const Entries& Entered);
    static int BackStep(int Step, const Entries& Entered);
    static NavButtons NavButtonStates(int Step);
    // The message of the first failing check of the page; empty when it passes.
    static QString ValidateStep(int Step, const Entries& Entered);

    // An accepted entry as the box shows it: two decimals.
    static QString FormatEntry(const QString& Text);
    // The caption of a raw distance reading with the given decimal places.
    static QString ReadingText(qint32 Raw, int DecimalPlaces);
    // Distance to core - max / 2 + core / 2, two decimals; empty if a text is no number.
    static QString DistanceToMax(const QString& DistToCore, const QString& CoreDia, const QString& MaxDia);
    // 1000 x core / max, halves to even.
    static std::optional<qint32> TorqueFarVoltage(const QString& CoreDia, const QString& MaxDia);

    struct RangeValues
    {
        qint32 MaxRange; // parameter 25
        qint32 MinRange; // parameter 24
    };
    static RangeValues RangesFromNearFar(qint32 Far, qint32 Near, qint32 PresetFar, qint32 PresetNear,
                                         qint32 PresetMaxRange, qint32 PresetMinRange);

    struct FinishValues
    {
        qint32 Mode;
        std::optional<qint32> CoreDiameter;
        std::optional<qint32> MaxDiameter;
        qint32 Far;
        qint32 Near;
        qint32 FarVoltage;
        qint32 NearVoltage;
        bool SaveSettings;
    };
    // Nothing when an entry is missing or not a number (the page checks prevent that).
    static std::optional<FinishValues> PlanFinish(const ClassHalvo& Halvo, const Entries& Entered);

    // The writes through the model, in the unit's order; each may wait for the
    // write slot while events are processed.
    static void WriteFinish(ClassHalvo& Halvo, const FinishValues& Values);
    // Parameters 25 and 24 from the model's new Far and Near Distance.
    static void SetRangesFromNearFar(ClassHalvo& Halvo);
    // Parameters 24 and 25 to their presets, as on every entry to the mode page.
    static void PresetRanges(ClassHalvo& Halvo);
};
