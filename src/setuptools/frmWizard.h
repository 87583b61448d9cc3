#pragma once

#include "HelpTopics.h"
#include "WizardRules.h"

#include <QDialog>

#include <array>
#include <optional>

class BusyGuard;
class ClassHalvo;
class ClassMyHtmlHelp;
class FocusValidator;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QWidget;

// "Halvorant Pro Setup Wizard": calibrates distance or diameter operation from
// recorded readings and writes the result through the model on Finish.
class frmWizard : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = HelpTopics::Wizard;
    static constexpr int NavHelp = 0;
    static constexpr int NavCancel = 1;
    static constexpr int NavBack = 2;
    static constexpr int NavNext = 3;
    static constexpr int NavFinish = 4;

    frmWizard(ClassHalvo& Halvo, ClassMyHtmlHelp* Help, QWidget* Parent = nullptr);

    void done(int Result) override;
    // Esc and the close box ask as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildPages();
    QWidget* BuildDistancePage(int Index, const QString& Heading, const QString& Instruction,
                               const QString& VoltageTip);
    QWidget* BuildCoreDistancePage();
    QLineEdit* EntryBox(const QString& Name, int MaxLength, const QString& FieldName, double MinValue,
                        double MaxValue);

    void Form_Load();
    void cmdNav_Click(int Index);
    void CommandRecordDistance_Click(int Index);
    void TimerUpdate_Timer();

    bool ValidateStep(int Step);
    void ShowWizardStep(int nStep);
    void UpdateNavButtons(int nStep);
    void ClearCoreRecording();
    WizardRules::Entries CurrentEntries() const;
    void CloseWindow(int Result);

    ClassHalvo& Halvo;
    ClassMyHtmlHelp* HelpFile;
    FocusValidator* Validator;

    QStackedWidget* PageArea = nullptr;
    std::array<QWidget*, 8> fraStep{};
    std::array<QPushButton*, 5> cmdNav{};
    std::array<QRadioButton*, 2> OptionHalvoMode{};
    std::array<QRadioButton*, 2> OptionDriveMode{};
    QButtonGroup* HalvoModeGroup = nullptr;
    QButtonGroup* DriveModeGroup = nullptr;
    std::array<QLabel*, 3> LabelActualDistance{};
    std::array<QLabel*, 3> LabelRecordedDistance{};
    std::array<QPushButton*, 3> CommandRecordDistance{};
    std::array<QLineEdit*, 2> TextVoltageOutput{};
    QLineEdit* TextCoreDia = nullptr;
    QLineEdit* TextMaxDia = nullptr;
    QLabel* LabelDistToCore = nullptr;
    QLabel* LabelDistToMax = nullptr;
    std::array<QLabel*, 4> LabelGraphic{};
    QCheckBox* chkSaveSettings = nullptr;
    QTimer* TimerUpdate = nullptr;

    int CurrentStep = WizardRules::FirstStep;
    bool FinishAllowed = false;
    qint32 SavedMinRange = 0;
    qint32 SavedMaxRange = 0;
    // The raw readings behind the recorded captions, and the last live one.
    std::array<std::optional<qint32>, 3> RecordedTag;
    std::optional<qint32> LastReading;
    // Set while writes wait for the unit's write slot: the window then takes
    // no clicks and cannot be closed, so writes never interleave.
    // While the model writes wait for the line, commands and closing are refused.
    BusyGuard* Writes = nullptr;
};
