#pragma once

#include "MainTab.h"

#include <QPair>
#include <QVector>
#include <QWidget>

#include <array>

class BusyGuard;
class ClassHalvo;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The Checkout tab's controls: drives the analog output, the range, the clock
// and relay outputs through the model and shows the unit's inputs.
class CheckoutTab : public QWidget, public MainTab
{
    Q_OBJECT
public:
    static constexpr int DistanceOption = 5;

    explicit CheckoutTab(ClassHalvo& Halvo, QWidget* Parent = nullptr);

    // Selects an analog option as the program does: its handler runs only
    // when the selection changes.
    void SelectAnalogOption(int Index);
    // The indicators from the model's current values; sends nothing.
    void UpdateDisplay();

    void Refresh() override;
    // Entering the tab puts the unit into distance operation.
    void Shown() override { SelectAnalogOption(DistanceOption); }

    // Index of the analog option chosen last (the Next button's tag).
    int NextTag = 0;

    void OptionAnalogOut_Click(int Index);
    void CommandNext_Click();
    void OptionRange_Click(int Index);
    void CommandReInit_Click();
    void imgClkOut_Click();
    void imgRelay_Click(int Index);

Q_SIGNALS:
    // A refresh shows the Manual Output level, which the Basic tab shows too.
    void Refreshing();

private:
    using Writes = QVector<QPair<int, qint32>>;

    // The writes of the option chosen last in a group. A choice made while an
    // earlier one's writes wait for the line replaces the rest of them, so the
    // unit ends at the checked option however fast the clicks come.
    struct LatestChoice
    {
        int Pending = -1;
        BusyGuard* Running = nullptr;
    };
    void ApplyChoice(LatestChoice& Choice, int Index, Writes (*WritesOf)(int));
    static Writes AnalogWrites(int Index);
    static Writes RangeWrites(int Index);
    void Toggle(int Param);

    QWidget* BuildAnalogOutput();
    QWidget* BuildRelays();
    QWidget* BuildClockOut();
    QWidget* BuildInputs();
    QWidget* BuildClockSelect();
    QWidget* BuildDistance();

    ClassHalvo& Halvo;
    std::array<QRadioButton*, 6> OptionAnalogOut{};
    QPushButton* CommandNext = nullptr;
    QLineEdit* TextCheckoutVoltageOut = nullptr;
    QLineEdit* TextCheckoutVoltageIn = nullptr;
    std::array<QToolButton*, 2> imgRelay{};
    QToolButton* imgClkOut = nullptr;
    QLabel* ImageExtClkInStatus = nullptr;
    QLabel* ImageTeachInput = nullptr;
    std::array<QRadioButton*, 2> OptionClockSel{};
    QLabel* ImageNoEcho = nullptr;
    QLabel* LabelDist = nullptr;
    std::array<QRadioButton*, 2> OptionRange{};
    QPushButton* CommandReInit = nullptr;
    QButtonGroup* AnalogGroup = nullptr;
    QButtonGroup* RangeGroup = nullptr;
    LatestChoice AnalogChoice;
    LatestChoice RangeChoice;
};
