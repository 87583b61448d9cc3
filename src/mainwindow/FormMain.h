#pragma once

#include "ClassMyHtmlHelp.h"
#include "ConnectionSession.h"
#include "ConnectionWindow.h"
#include "HelpTopics.h"
#include "FileCommands.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class BasicTab;
class BusyGuard;
class InPlaceEditors;
class FormAbout;
class FormComms;
class FormTransmitDelay;
class FormUpgradeFirmware;
class MainTab;
class MainUpgradeHost;
class WizardTab;
class frmWizard;
class QAction;
class QCloseEvent;
class QShowEvent;
class QFrame;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;

// The frame of the program: menus, toolbar, status bar, the tab strip with
// one frame per tab, start-up and shut-down. The unit and the model are the
// session's, the current file the file commands', the help file the help
// object's; each tab is an object of its own behind MainTab. Its sources:
// start-up, settings and shut-down (FormMainStartup.cpp), the controls and the
// tab strip (FormMainLayout.cpp), menus (FormMainMenus.cpp), the connection
// (FormMainConnection.cpp).
class FormMain : public QMainWindow, public ConnectionWindow
{
    Q_OBJECT
public:
    // Tab indexes of TabStrip1 and of the tab frames, in the order of the tab table's rows.
    enum Tab { TabBasic = 1, TabAdvanced = 2, TabWizard = 3, TabDistance = 4, TabCheckout = 5 };
    enum { TabCount = TabCheckout };

    explicit FormMain(QWidget* Parent = nullptr);
    ~FormMain() override;

    // The start-up, run once before the window is first shown. Arguments are the
    // program's own, one element per argument. False when the program cannot
    // run (the reason has been shown); the caller then ends with a failure.
    bool Form_Load(const QStringList& Arguments);
    // A close asked for from outside, by a termination signal: no question is
    // asked, nothing left unsaved is saved, and a box or dialog open then ends
    // as if cancelled, so the program ends.
    void CloseWithoutQuestions();

    // The parameter file commands and the file they name.
    FileCommands& Files() { return FilesPart; }
    // The program's help file; the help windows it opens belong to this window.
    ClassMyHtmlHelp& Help() { return HelpFile; }

    // The session with the unit: its control, settings, state, model and controller.
    ConnectionSession& Session() { return SessionPart; }
    void GoOnline(bool ReadFlag = false);
    void GoOffline();

    // The whole status bar text ("Communication Status: " and the outcome).
    void SetStatusText(const QString& Text) override;
    QString StatusText() const;
    // Sets the commands that follow the connection.
    void ShowConnectionPhase(Phase Now) override;
    int AskReadWrite() override;
    void ShowMessage(const RuleMessage& Message) override;
    // Refreshes the visible tab from the model.
    void UpdateStatusDisplay() override;
    // The unit's mode is in: the tabs take its layout.
    void FirstReadDone() override;

    // The tab strip: the tab shown and its help topic.
    int CurrentTab() const { return ShownTab; }
    int HelpContextID() const { return HelpContext; }
    // Position of the tab with Key in TabStrip1, -1 when it is not there.
    int TabIndexOfKey(const QString& Key) const;
    // Adds the Checkout tab at the end of the tab strip unless it is there
    // already; the About box's way to it.
    void AddCheckoutTab();

    // Commands. Returns true when the file was written.
    bool mnuFileSave_Click(int Index);
    void mnuFileOpen_Click();
    void mnuReinit_Click();

public Q_SLOTS:
    void TabStrip1_Click(int Position);
    void Toolbar1_ButtonClick(QAction* Button);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // Smallest outer size, in twips.
    static constexpr int MinimumWidth = 10200;
    static constexpr int MinimumHeight = 8940;

    // Start-up steps that stand on their own.
    void SetOfflineCommandState();
    void SetupTabFrames();
    void AskToClearSettings();
    void ReadConnectionSettings();
    void ReadWindowPlacement();
    bool CreateModel();
    void RegisterFileType();
    // Ctrl held down at this moment.
    bool CtrlKey() const;
    // The close handling; true cancels the close.
    bool Form_Unload();
    // Shut-down.
    void WriteSettings();

    // Construction of the controls.
    void CreateMenus();
    void CreateToolbar();
    QAction* ToolbarButton(const QString& Key) const;
    void CreateTabs();
    void CreateStatusBar();
    void ConnectCommands();

    // The tab strip (FormMainLayout.cpp). Each tab is one row of the tab table:
    // its key, caption, help topic, and how and when it is built.
    enum class TabBuilt {
        // Needs no model: built with the window, before the shared editors.
        WithWindow,
        // The first window shows it: built at start-up, once the model has loaded.
        AtStart,
        // Built when first shown.
        WhenShown,
    };
    struct TabRow
    {
        const char* Key;
        const char* Caption;
        // Help topic while the tab is shown; 0 keeps the topic of the tab shown before.
        int HelpContext;
        TabBuilt When;
        // Builds the tab into Frame and keeps what the frame works with; the
        // frame owns the tab it returns.
        MainTab* (*Build)(FormMain& Main, QFrame* Frame);
    };
    static const TabRow& TabTable(int Tab);
    static QString TabKey(int Tab);
    static int TabOfKey(const QString& Key);
    // Builds the tabs of the rows built at When.
    void BuildTabs(TabBuilt When);
    void EnsureTabBuilt(int Tab);
    QFrame* TabFrame(int Index) const;
    // Builds the tab of row Tab into its frame unless it is there already.
    void BuildTab(int Tab);
    MainTab* TabObject(int Tab) const { return Tabs[Tab].get(); }
    // Lays out the visible tab frame; called after every tab change.
    void Form_Resize();
    // The mode layout is the Basic tab's, kept up to date whichever tab is shown.
    void ApplyModeLayout();
    // Commands and tab changes leave an open in-place editor first, as a focus
    // change would; false when its value is refused and the action must not run.
    bool LeaveEditors();

    // Menus and the Wizard tab's button (FormMainMenus.cpp).
    void mnuCommunications_Click();
    void mnuOptionsUpgradeFirmware_Click();
    void mnuOnline_Click();
    void mnuTransmitDelayCalc_Click();
    void mnuHvrHelp_Click();
    void mnuQuendralWeb_Click();
    void mnuHelpAbout_Click();
    void cmdStartWizard_Click();

    // Declared before everything that uses it: members go in the reverse
    // order, so the tabs and windows below go before the session they use.
    ConnectionSession SessionPart{*this};
    // The model's presets have loaded; until then there is nothing to go online with or to save.
    bool ModelLoaded = false;
    // The one help file of the program, which every window opened here shows.
    ClassMyHtmlHelp HelpFile;
    FileCommands FilesPart{SessionPart.Model(), this, [this] { return SessionPart.IsOnline(); }};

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

    // The tabs, each in its frame, null until built, and the in-place editors they share.
    std::array<QFrame*, TabCount + 1> TabFrames{};
    std::array<std::unique_ptr<MainTab>, TabCount + 1> Tabs;
    InPlaceEditors* Editors = nullptr;
    // The tabs the frame works with beyond MainTab: the Basic tab, whose Manual
    // Output box the Checkout tab's refresh updates, and the Wizard tab, whose
    // button follows the connection.
    BasicTab* Basic = nullptr;
    WizardTab* Wizard = nullptr;
    int ShownTab = TabBasic;
    // Help topic of the visible tab.
    int HelpContext = HelpTopics::BasicTab;

    // The windows opened from here, each made on first use; the firmware
    // window's host goes after the window.
    std::unique_ptr<MainUpgradeHost> UpgradeHostPart;
    std::unique_ptr<FormAbout> About;
    std::unique_ptr<FormComms> Comms;
    std::unique_ptr<FormUpgradeFirmware> UpgradeFirmware;
    std::unique_ptr<frmWizard> WizardDialog;
    std::unique_ptr<FormTransmitDelay> TransmitDelay;
    // A close while a parameter write waits for the request slot is held.
    BusyGuard* CloseGuard = nullptr;
    bool QuestionsSkipped = false;
    // The stored placement is an outer one; the frame is known only once shown.
    bool PlacementPending = false;
    Qt::WindowState StoredWindowState = Qt::WindowNoState;
};
