#pragma once

#include "ConnectionState.h"
#include "HelpTopics.h"

#include <QDialog>

#include <optional>

class ClassHalvo;
class ClassMyHtmlHelp;
class ConnectionSession;
class FocusValidator;
class FormSearch;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "Communications Setup": the session's port, Modbus address, baud rate and
// parity/stop settings, handed back on OK; the device search, and the error
// counts of the continuous read. Every way out that is not OK puts the session's settings
// back into the control, since a search may have changed them.
class FormComms : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = HelpTopics::Communications;

    FormComms(ConnectionSession& Session, ClassHalvo& Halvo, ClassMyHtmlHelp* Help, QWidget* Parent = nullptr);

    void EnableDisableCommSettings(const bool& CommStatus);

    // The settings OK accepted, for the opener to apply; nothing after any
    // other way out.
    std::optional<LineSettings> AcceptedSettings() const { return Accepted; }

    // The search window, made once, set to start from the dialog's current
    // choices; Search shows it modally and takes back the row chosen in it.
    FormSearch& PrepareSearch();

    void CommandOK_Click();
    void CommandCancel_Click();
    void CommandSearch_Click();
    void CommandReset_Click();
    void CommandHelp_Click();
    void Timer1_Timer();

    // The close box: Cancel's steps, without the check of the field being left.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Form_Load();
    // The baud and parity/stop index an entry stands for; the state's own index
    // while no entry is selected.
    int SelectedBaudIndex() const;
    int SelectedParityStopIndex() const;
    // Selects the entry of that index, if the list holds one.
    void SelectBaudIndex(int Index);
    void SelectParityStopIndex(int Index);
    // The port number typed, as the search uses it.
    int TypedCommPort() const;
    void ShowPortPath();
    void Search_Finished();
    // Checks both fields whatever has the focus; the first refused one has shown
    // its message and has the focus with its text selected.
    bool ValidateFields();
    bool TextPort_Validate(QLineEdit* Box);
    bool TextModbusAddress_Validate(QLineEdit* Box);
    void FillList(QComboBox* List, int Param, int LastIndex);
    static int ListIndex(const QComboBox* List, int Fallback);
    static void SelectListIndex(QComboBox* List, int Index);

    QLabel* LabelAddress = nullptr;
    QLineEdit* TextModbusAddress = nullptr;
    QLabel* LabelPort = nullptr;
    QLineEdit* TextPort = nullptr;
    QLabel* LabelPortPath = nullptr;
    QLabel* LabelBaud = nullptr;
    QComboBox* ComboBaudRate = nullptr;
    QLabel* LabelParityStop = nullptr;
    QComboBox* ComboParityStopBits = nullptr;
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandSearch = nullptr;
    QPushButton* CommandCancel = nullptr;
    QGroupBox* FrameErrors = nullptr;
    QLabel* LabelTimeouts[2] = {};
    QLabel* LabelCrcErrors[2] = {};
    QPushButton* CommandReset = nullptr;
    QPushButton* CommandHelp = nullptr;
    QTimer* Timer1 = nullptr;

    ConnectionSession& Session;
    ConnectionState& State;
    ClassHalvo& Halvo;
    ClassMyHtmlHelp* HelpFile;
    FocusValidator* Validator = nullptr;
    FormSearch* Search = nullptr;
    std::optional<LineSettings> Accepted;
};
