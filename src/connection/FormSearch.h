#pragma once

#include "DeviceSearch.h"
#include "HelpTopics.h"

#include <QDialog>

#include <optional>

class BusyGuard;
class ClassMyHtmlHelp;
class ConnectionSession;
class FocusValidator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "Search": scans a range of slave addresses on the port it is given and lists
// every unit that answers with the settings it answered under; the row picked
// with "Use Selected Comm Settings" is handed back when it closes. Closing it
// while a probe is out waits for that probe's outcome, so the search has ended
// and the port is closed before it goes.
class FormSearch : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = HelpTopics::DeviceSearch;
    static constexpr int MinAddress = 1;
    static constexpr int MaxAddress = 247;

    // What a unit in the results answered under.
    struct Choice
    {
        int Address = MinAddress;
        int BaudIndex = 0;
        int ParityStopIndex = 0;
    };

    FormSearch(ConnectionSession& Session, ClassMyHtmlHelp* Help, QWidget* Parent = nullptr);
    ~FormSearch() override;

    // The port and line settings the next showing starts from.
    void SetStartSettings(int CommPort, int BaudIndex, int ParityStopIndex);
    // The row chosen when the window last closed; nothing when none was, or
    // "Use Selected Comm Settings" was not ticked.
    std::optional<Choice> ChosenSettings() const { return Chosen; }

    // An address box's text as a whole address (halves to even); nothing when
    // it is not numeric or lies outside 1..247.
    static std::optional<int> AddressOf(const QString& Text);

    const DeviceSearch& Search() const { return *Engine; }

    void CommandStart_Click();
    void CommandStop_Click();
    void CommandClose_Click();
    void CommandHelp_Click();
    void ListViewResults_Click();
    void OptionAddressRange_Click(int Index);

    // The close box and Close: stop first, go once the search has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Form_Load();
    void Form_Unload();
    bool TextAddressRange_Validate(QLineEdit* Box);
    DeviceSearch::Range CurrentRange() const;
    int RangeValue(int Index) const;
    void Search_Started();
    void Search_ProbeSent(int Address, int BaudIndex, int ParityStopIndex);
    void Search_DeviceFound(int Address, int BaudIndex, int ParityStopIndex, int Count);
    void Search_Ended();

    QRadioButton* OptionAddressRange[2] = {};
    QLineEdit* TextAddressRange[2] = {};
    QCheckBox* CheckVaryCommSettings = nullptr;
    QPushButton* CommandStart = nullptr;
    QPushButton* CommandStop = nullptr;
    QPushButton* CommandClose = nullptr;
    QPushButton* CommandHelp = nullptr;
    QTreeWidget* ListViewResults = nullptr;
    QCheckBox* CheckUseSelectedCommSettings = nullptr;
    QLabel* LabelSearchStatus = nullptr;
    QLabel* LabelCommStatus = nullptr;
    QLabel* LabelDevicesFound = nullptr;

    ClassMyHtmlHelp* HelpFile;
    FocusValidator* Validator = nullptr;
    DeviceSearch* Engine = nullptr;
    // The last values the boxes were left with, for a box being typed into.
    int AcceptedRange[2] = {MinAddress, MaxAddress};
    int StartPort = 1;
    int StartBaudIndex = DeviceSearch::LastBaudIndex;
    int StartParityStopIndex = 0;
    std::optional<Choice> Chosen;
    // Busy from the search's start to its end; a close meanwhile waits for the end.
    BusyGuard* Busy = nullptr;
};
