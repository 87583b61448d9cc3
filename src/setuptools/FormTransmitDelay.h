#pragma once

#include "HelpTopics.h"

#include <QDialog>

#include <functional>

class BusyGuard;
class ClassHalvo;
class ClassMyHtmlHelp;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Transmit Delay Calculator": the master unit's transmit delay from the sums
// of the slave units, written to parameters 21 and 22 while online.
class FormTransmitDelay : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = HelpTopics::TransmitDelay;

    // ConnectionOpen tells whether the connection to the unit is open.
    FormTransmitDelay(ClassHalvo& Halvo, std::function<bool()> ConnectionOpen, ClassMyHtmlHelp* Help,
                      QWidget* Parent = nullptr);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Form_Load();
    void Form_Unload();
    void CalculateTransmitDelay();
    bool SumBox_Validate(QLineEdit* Box);
    void CommandSetTransmitDelayValues_Click();
    void CommandHelp_Click();

    ClassHalvo& Halvo;
    std::function<bool()> ConnectionOpen;
    ClassMyHtmlHelp* HelpFile;

    QLineEdit* TextSumOfDelays = nullptr;
    QLineEdit* TextSumOfRanges = nullptr;
    QLabel* LabelActualDelay = nullptr;
    QLineEdit* TextTransmitDelayLow = nullptr;
    QLineEdit* TextTransmitDelayHigh = nullptr;
    QPushButton* CommandSetTransmitDelayValues = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QPushButton* CommandHelp = nullptr;
    QPushButton* CommandClose = nullptr;
    // Busy while writes wait for the unit's write slot; the window stays open
    // until they are done, so the store command cannot overtake them.
    BusyGuard* Writes = nullptr;
};
