#pragma once

#include "ConnectionWindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class AdvancedTab;
class BasicTabWidget;
class BusyGuard;
class CheckoutTab;
class ClassHalvo;
class ClassMyHtmlHelp;
class DistanceTab;
class InPlaceEditors;
class ConnectionController;
class ConnectionSession;
class FormAbout;
class FormComms;
class FormTransmitDelay;
class FormUpgradeFirmware;
class MainUpgradeHost;
class frmWizard;
class QAction;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QRect;
class QTreeWidgetItem;
class QShowEvent;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTimer;
class QToolBar;

// The program's hub: every other window reaches the unit, the model and the
// settings through it. Its concerns live in separate sources: start-up,
// settings and shut-down (FormMainStartup.cpp), the window's controls
// (FormMainLayout.cpp), file commands (FormMainFileCommands.cpp).
class FormMain : public QMainWindow, public ConnectionWindow
{
    Q_OBJECT
public:
    // Tab indexes of TabStrip1 and TabFrame(k).
    enum Tab { TabBasic = 1, TabAdvanced = 2, TabWizard = 3, TabDistance = 4, TabCheckout = 5 };
    static constexpr int TabCount = 5;
    // Smallest outer size, in twips.
    static constexpr int MinimumWidth = 10200;
    static constexpr int MinimumHeight = 8940;

    explicit FormMain(QWidget* Parent = nullptr);
    ~FormMain() override;

    // The start-up, run once before the window is first shown. Arguments are the
    // program's own, one element per argument. False when the program cannot
    // run (the reason has been shown); the caller then ends with a failure.
    bool Form_Load(const QStringList& Arguments);
    // Lays out the visible tab frame; called after every tab change.
    void Form_Resize();
    // The close handling; true cancels the close.
    bool Form_Unload();
    // A close asked for from outside, by a termination signal: no question is
    // asked, nothing left unsaved is saved, and a box or dialog open then ends
    // as if cancelled, so the program ends.
    void CloseWithoutQuestions();
    // Ctrl held down at this moment.
    bool CtrlKey() const;

    void SetMbaxp1CommProperties(int PortCode, int BaudRateCode, int ParityStopCode, int Timeout = 0);
    QString MbaxpErrorDesc(int ErrorCode) const;

    // The whole status bar text ("Communication Status: " and the outcome).
    void SetStatusText(const QString& Text) override;
    QString StatusText() const;

    QFrame* TabFrame(int Index) const;
    // Position of the tab with Key in TabStrip1, -1 when it is not there.
    int TabIndexOfKey(const QString& Key) const;
    QAction* ToolbarButton(const QString& Key) const;

    // About box and Checkout tab (FormMainCheckout.cpp): adds the Checkout tab
    // at the end of the tab strip unless it is there already.
    void AddCheckoutTab();

    // File commands. Returns true when the file was written.
    bool mnuFileSave_Click(int Index);
    void UpdateFormCaption();

    // The session's model, once its presets have loaded.
    ClassHalvo* Halvo = nullptr;
    std::unique_ptr<ClassMyHtmlHelp> hHelp;

    int CurrentTab = TabBasic;
    QString CurrentFile;

    // Connection (FormMainConnection.cpp): the session with the unit (its
    // control, settings and state, and controller), going online and offline,
    // and the window's side of the connection controller.
    ConnectionSession& Session() const { return *SessionPart; }
    ConnectionController& Controller() const;
    void GoOnline(bool ReadFlag = false);
    void GoOffline();
    // Sets the commands that follow the connection.
    void ShowConnectionPhase(Phase Now) override;
    int AskReadWrite() override;
    void ShowMessage(const RuleMessage& Message) override;
    // Refreshes the visible tab from the model.
    void UpdateStatusDisplay() override;

    // Menus, toolbar and file commands (FormMainMenus.cpp, FormMainFileCommands.cpp).
    void mnuFileOpen_Click();
    void mnuCommunications_Click();
    void mnuOptionsUpgradeFirmware_Click();
    void mnuOnline_Click();
    void mnuReinit_Click();
    void mnuTransmitDelayCalc_Click();
    void mnuHvrHelp_Click();
    void mnuQuendralWeb_Click();
    void mnuHelpAbout_Click();
    void cmdStartWizard_Click();

    // Advanced tab, in-place editors, Distance tab, tab switching (FormMainAdvanced.cpp).
    InPlaceEditors* Editors = nullptr;
    // Help topic of the visible tab.
    int HelpContextID = 1020;
    // Opens Text1 over Rect (window coordinates) to edit parameter Tag; Typed,
    // when given, replaces Text as if typed. Origin gets the focus back after Enter or Esc.
    void OpenText1(int Tag, const QRect& Rect, const QString& Text, const QString& Typed = QString(),
                   QWidget* Origin = nullptr);
    // Commits Text for parameter Tag: true when written and shown in the list;
    // otherwise the message has been shown and Box's text is selected again.
    bool ValidateAndWriteTextBoxVal(int Tag, const QString& Text, QLineEdit* Box = nullptr);
    // Provided by the Basic tab (FormMainBasic.cpp), the Checkout tab and the
    // value entry dialog (FormMainCheckout.cpp).
    void UpdateBasicValueBoxes();
    void PositionRelayMarkers();
    void UpdateCheckoutIndicators();
    void SelectCheckoutDistanceOption();
    void ShowFormEdit(int Tag, const QString& CellText);

    // Basic tab (FormMainBasic.cpp): its picture, once the model exists, and the
    // value boxes' keys that open Text1.
    void CreateBasicTab();
    void TextParam_KeyDown(int Index, int Key);

public Q_SLOTS:
    void TabStrip1_Click(int Position);
    void Toolbar1_ButtonClick(QAction* Button);
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Start-up steps that stand on their own.
    void SetOfflineCommandState();
    void SetupTabFrames();
    void AskToClearSettings();
    void ReadConnectionSettings();
    void ReadWindowPlacement();
    bool CreateModel();
    void RegisterFileType();
    void OptionViewParameters_Click(int Index);
    void ApplyModeLayout() override;
    // Shut-down.
    void WriteSettings();

    // Construction of the controls.
    void CreateMenus();
    void CreateToolbar();
    void CreateTabs();
    void CreateStatusBar();
    // The Checkout tab's controls, when the tab is first shown (FormMainCheckout.cpp).
    void CreateCheckoutTab();

    // Advanced tab (FormMainAdvanced.cpp). The tabs other than Basic are built
    // when first shown.
    void CreateInPlaceEditors();
    void EnsureTabBuilt(int Tab);
    void ListView1_DblClick(int Tag, QTreeWidgetItem* Row);
    // Commands and tab changes leave an open in-place editor first, as a focus
    // change would; false when its value is refused and the action must not run.
    bool LeaveEditors();
    void Combo1_Commit(int Tag, qint32 Value);

    // A child created first, so every part built later can use it.
    ConnectionSession* SessionPart = nullptr;

    // Controls.
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    std::array<QAction*, 2> mnuFileSave{};
    QAction* mnuFileExit = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuCommunications = nullptr;
    QAction* mnuOptionsUpgradeFirmware = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuOnline = nullptr;
    QAction* mnuReinit = nullptr;
    QAction* mnuTransmitDelayCalc = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHvrHelp = nullptr;
    QAction* mnuQuendralWeb = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QLabel* lblWizDesc = nullptr;
    QPushButton* cmdStartWizard = nullptr;
    QTimer* Timer1 = nullptr;

    // The tabs and the in-place editors' controls.
    CheckoutTab* Checkout = nullptr;
    AdvancedTab* Advanced = nullptr;
    DistanceTab* Distance = nullptr;
    QLineEdit* Text1 = nullptr;
    QComboBox* Combo1 = nullptr;
    BasicTabWidget* BasicTab = nullptr;
    // Menus and connection (FormMainMenus.cpp, FormMainConnection.cpp).
    void ConnectCommands();
    // A partly loaded file is not the file the caption names: Save asks for a name.
    bool SaveNeedsName = false;
    // The name last chosen in either file dialog, offered again.
    QString DialogFile;
    FormAbout* About = nullptr;
    FormComms* Comms = nullptr;
    FormUpgradeFirmware* UpgradeFirmware = nullptr;
    frmWizard* Wizard = nullptr;
    FormTransmitDelay* TransmitDelay = nullptr;
    std::unique_ptr<MainUpgradeHost> UpgradeHostPart;
    std::array<QFrame*, TabCount + 1> TabFrames{};
    // A close while a parameter write waits for the request slot is held.
    BusyGuard* CloseGuard = nullptr;
    bool QuestionsSkipped = false;
    // The stored placement is an outer one; the frame is known only once shown.
    bool PlacementPending = false;
    Qt::WindowState StoredWindowState = Qt::WindowNoState;
};
