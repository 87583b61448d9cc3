// The main window's controls in their designed state: menus, toolbar, tab
// strip with one frame per tab, and the status bar; the tab strip's switching
// between the tabs.
#include "FormMain.h"

#include "AdvancedTab.h"
#include "BasicTab.h"
#include "BasicTabWidget.h"
#include "CheckoutTab.h"
#include "ConnectionSession.h"
#include "DistanceTab.h"
#include "WizardTab.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const MakerWebAddress = "www.quendral.example";

struct ButtonDef
{
    const char* Key;
    const char* ToolTip;
    QStyle::StandardPixmap Picture;
};

const ButtonDef Buttons[] = {
    {"Online", "Open communications with HVR410-010", QStyle::SP_MediaPlay},
    {"Offline", "Close communications with HVR410-010", QStyle::SP_MediaStop},
    {"Open File", "Open a file", QStyle::SP_DialogOpenButton},
    {"Save File", "Save current settings to a file", QStyle::SP_DialogSaveButton},
    {"Save HVR", "Save changes in the HVR410-010", QStyle::SP_DriveHDIcon},
    {"Help", "Display Help File", QStyle::SP_DialogHelpButton},
    {"Exit", "Exit program", QStyle::SP_DialogCloseButton},
};

// Puts Content alone in Frame with no margins and hands it back with its own type, so a row can
// keep the typed pointer (as the Wizard row does) and still return it as a MainTab*.
template <typename T>
T* FillFrame(QFrame* Frame, T* Content)
{
    auto* layout = new QVBoxLayout(Frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Content);
    return Content;
}

QMenu* AddMenu(QMenuBar* Bar, const char* Name, const char* Caption)
{
    QMenu* menu = Bar->addMenu(QString::fromUtf8(Caption));
    menu->setObjectName(QString::fromLatin1(Name));
    return menu;
}

QAction* AddItem(QMenu* Menu, const char* Name, const char* Caption)
{
    QAction* item = Menu->addAction(QString::fromUtf8(Caption));
    item->setObjectName(QString::fromLatin1(Name));
    return item;
}

} // namespace

// One row per tab, in the order of Tab and of the tab strip.
const FormMain::TabRow& FormMain::TabTable(int Tab)
{
    // Built once, on the first call; the lambdas capture nothing, so each converts to the Build
    // function pointer. The Basic and Advanced rows dereference Main.Editors, which the
    // constructor creates only after CreateTabs, so only a row that needs neither the editors nor
    // the model may be WithWindow.
    static const std::array<TabRow, TabCount> Rows = {{
        {"Basic", "&Basic", HelpTopics::BasicTab, TabBuilt::AtStart,
         [](FormMain& Main, QFrame* Frame) -> MainTab* {
             // The Basic tab gets Frame as parent but, unlike the other rows, is not put into a
             // frame layout here.
             Main.Basic = new BasicTab(Main.Session().Model(), *Main.Editors, Frame);
             return Main.Basic;
         }},
        {"Advanced", "&Advanced", HelpTopics::AdvancedTab, TabBuilt::WhenShown,
         [](FormMain& Main, QFrame* Frame) -> MainTab* {
             return FillFrame(Frame, new AdvancedTab(Main.Session().Model(), *Main.Editors, Frame));
         }},
        {"Wizard", "&Wizard", HelpTopics::Wizard, TabBuilt::WithWindow,
         [](FormMain& Main, QFrame* Frame) -> MainTab* {
             // Kept in Main.Wizard so that ShowConnectionPhase can follow the connection on the
             // Wizard tab's button.
             Main.Wizard = FillFrame(Frame, new WizardTab(Frame));
             return Main.Wizard;
         }},
        {"Distance", "&Distance", HelpTopics::DistanceTab, TabBuilt::WhenShown,
         [](FormMain& Main, QFrame* Frame) -> MainTab* {
             return FillFrame(Frame, new DistanceTab(Main.Session().Model(), Frame));
         }},
        {"Checkout", "&Checkout", HelpTopics::None, TabBuilt::WhenShown,
         [](FormMain& Main, QFrame* Frame) -> MainTab* {
             // Each Checkout refresh updates the Basic tab's Manual Output box; the connection
             // lasts while both the tab and Main exist.
             auto* tab = FillFrame(Frame, new CheckoutTab(Main.Session().Model(), Frame));
             connect(tab, &CheckoutTab::Refreshing, &Main,
                     [&Main] { Main.Basic->Picture().UpdateValueBox(BasicTabWidget::ManualOutputBox); });
             return tab;
         }},
    }};
    // Tab runs from 1 to TabCount while Rows starts at 0, e.g. TabCheckout (5) reads Rows[4].
    Q_ASSERT(Tab >= 1 && Tab <= TabCount);
    return Rows[size_t(Tab - 1)];
}

QString FormMain::TabKey(int Tab)
{
    // The key is also each tab's data on TabStrip1, which TabOfKey and TabIndexOfKey compare
    // against.
    return QString::fromLatin1(TabTable(Tab).Key);
}

void FormMain::CreateMenus()
{
    mnuFile = AddMenu(menuBar(), "mnuFile", "&File");
    mnuFileOpen = AddItem(mnuFile, "mnuFileOpen", "&Open...");
    mnuFileSave[0] = AddItem(mnuFile, "mnuFileSave0", "&Save");
    mnuFileSave[1] = AddItem(mnuFile, "mnuFileSave1", "Save &As...");
    mnuFile->addSeparator();
    mnuFileExit = AddItem(mnuFile, "mnuFileExit", "E&xit");

    mnuOptions = AddMenu(menuBar(), "mnuOptions", "&Options");
    mnuCommunications = AddItem(mnuOptions, "mnuCommunications", "&Communications...");
    mnuOptionsUpgradeFirmware = AddItem(mnuOptions, "mnuOptionsUpgradeFirmware", "&Upgrade Firmware...");

    mnuTools = AddMenu(menuBar(), "mnuTools", "&Tools");
    mnuOnline = AddItem(mnuTools, "mnuOnline", "&Online");
    // Checkable so that ShowConnectionPhase can show the online state as a check mark.
    mnuOnline->setCheckable(true);
    mnuReinit = AddItem(mnuTools, "mnuReinit", "&Re-initialize");
    mnuTransmitDelayCalc = AddItem(mnuTools, "mnuTransmitDelayCalc", "Transmit Delay &Calculator");

    mnuHelp = AddMenu(menuBar(), "mnuHelp", "&Help");
    mnuHvrHelp = AddItem(mnuHelp, "mnuHvrHelp", "Vantelo Help");
    // F1 opens the help from anywhere in the window.
    mnuHvrHelp->setShortcut(QKeySequence(Qt::Key_F1));
    mnuQuendralWeb = AddItem(mnuHelp, "mnuQuendralWeb", MakerWebAddress);
    mnuHelpAbout = AddItem(mnuHelp, "mnuHelpAbout", "&About...");
}

void FormMain::CreateToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With the toggle action disabled, the toolbar's context menu cannot hide it; it is also fixed
    // in place.
    Toolbar1->toggleViewAction()->setEnabled(false);
    // Each button's text, object name and data are its key; ToolbarButton finds a button by data,
    // so the keys ShowConnectionPhase asks for ("Online", "Offline", "Save HVR") must match these
    // exactly or the lookup returns null.
    for (const ButtonDef& def : Buttons) {
        const QString key = QString::fromLatin1(def.Key);
        QAction* button = Toolbar1->addAction(style()->standardIcon(def.Picture), key);
        button->setObjectName(key);
        button->setData(key);
        button->setToolTip(QString::fromLatin1(def.ToolTip));
    }
    // actionTriggered passes the clicked action, whose data names the button.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &FormMain::Toolbar1_ButtonClick);
}

void FormMain::CreateTabs()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    TabStrip1 = new QTabBar(central);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(false);
    // Every row gets a tab in table order; each tab's data is its key, and switching maps a
    // position to a tab by that key.
    for (int k = 1; k <= TabCount; ++k) {
        const int position = TabStrip1->addTab(QString::fromLatin1(TabTable(k).Caption));
        TabStrip1->setTabData(position, TabKey(k));
    }
    layout->addWidget(TabStrip1);

    // The tab body; the frame of the visible tab fills it, hidden ones take no room.
    auto* body = new QFrame(central);
    body->setFrameShape(QFrame::StyledPanel);
    auto* bodyLayout = new QVBoxLayout(body);
    // Frames sit at indexes 1 to TabCount to match Tab; TabFrames[0] stays null.
    for (int k = 1; k <= TabCount; ++k) {
        auto* frame = new QFrame(body);
        frame->setObjectName(QStringLiteral("TabFrame%1").arg(k));
        bodyLayout->addWidget(frame);
        TabFrames[k] = frame;
    }
    layout->addWidget(body, 1);
    layout->setSpacing(0);
    setCentralWidget(central);

    // Only WithWindow rows here, since the shared editors do not exist yet.
    BuildTabs(TabBuilt::WithWindow);
    // ShownTab starts as TabBasic, so the window opens on the Basic tab's help topic.
    HelpContext = TabTable(ShownTab).HelpContext;

    // Connected after the tabs are added, since adding the first tab to an empty QTabBar emits
    // currentChanged.
    connect(TabStrip1, &QTabBar::currentChanged, this, &FormMain::TabStrip1_Click);
}

void FormMain::CreateStatusBar()
{
    StatusBar1 = new QLabel(statusBar());
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Stretch 1 makes the label take the whole width of the status bar.
    statusBar()->addWidget(StatusBar1, 1);
}

QFrame* FormMain::TabFrame(int Index) const
{
    Q_ASSERT(Index >= 1 && Index <= TabCount);
    return TabFrames[Index];
}

int FormMain::TabOfKey(const QString& Key)
{
    for (int k = 1; k <= TabCount; ++k) {
        if (Key == TabKey(k))
            return k;
    }
    // 0 lies outside the Tab range, which starts at 1, so it marks an unknown key; TabStrip1_Click
    // ignores it.
    return 0;
}

int FormMain::TabIndexOfKey(const QString& Key) const
{
    for (int position = 0; position < TabStrip1->count(); ++position) {
        if (TabStrip1->tabData(position).toString() == Key)
            return position;
    }
    return -1;
}

// Added from the About box: no access key, and it stays for the rest of the run.
void FormMain::AddCheckoutTab()
{
    const QString key = TabKey(TabCheckout);
    // A second call finds the tab by its data and adds nothing.
    if (TabIndexOfKey(key) >= 0)
        return;
    const int position = TabStrip1->addTab(key);
    TabStrip1->setTabData(position, key);
}

void FormMain::BuildTabs(TabBuilt When)
{
    for (int k = 1; k <= TabCount; ++k) {
        if (TabTable(k).When == When)
            BuildTab(k);
    }
}

// The first window needs only the Basic tab, so the others are built when
// first shown; the parameter list then starts with the "All" view.
void FormMain::EnsureTabBuilt(int Tab)
{
    // Rows built with the window or at start are left alone; BuildTab also skips a built tab, so
    // later showings build nothing.
    if (TabTable(Tab).When == TabBuilt::WhenShown)
        BuildTab(Tab);
}

void FormMain::BuildTab(int Tab)
{
    // Build runs at most once per tab while it returns a tab; Tabs keeps it from then on.
    if (!Tabs[Tab])
        Tabs[Tab].reset(TabTable(Tab).Build(*this, TabFrame(Tab)));
}

void FormMain::UpdateStatusDisplay()
{
    // A shown tab that has not been built has nothing to refresh.
    if (MainTab* tab = TabObject(ShownTab))
        tab->Refresh();
}

void FormMain::ApplyModeLayout()
{
    // Every built tab, hidden ones too, takes the mode layout, so a tab is already laid out for
    // the mode when it is next shown.
    for (int k = 1; k <= TabCount; ++k) {
        if (MainTab* tab = TabObject(k))
            tab->ApplyModeLayout();
    }
}

bool FormMain::LeaveEditors()
{
    // Only the shown tab can have an open editor to leave; with no tab object there is nothing to
    // refuse.
    MainTab* tab = TabObject(ShownTab);
    return !tab || tab->LeaveEditors();
}

void FormMain::TabStrip1_Click(int Position)
{
    const int k = TabOfKey(TabStrip1->tabData(Position).toString());
    // Reselecting the shown tab, or a position whose data names no row, changes nothing.
    if (k == 0 || k == ShownTab)
        return;
    const auto showOnStrip = [this](int Index) {
        if (TabStrip1->currentIndex() != Index) {
            const QSignalBlocker blocker(TabStrip1);
            TabStrip1->setCurrentIndex(Index);
        }
    };
    // The strip takes no focus, so an open editor is left here; until its value
    // is in, and for good when it is refused, the strip shows the old tab.
    showOnStrip(TabIndexOfKey(TabKey(ShownTab)));
    // On refusal the strip already shows the old tab; the blocker above kept that change from
    // calling this method again.
    if (!LeaveEditors())
        return;
    showOnStrip(Position);
    EnsureTabBuilt(k);
    // Both are taken before ShownTab changes; the hidden tab may be unbuilt, hence the null check
    // below.
    MainTab* hidden = TabObject(ShownTab);
    MainTab* shown = TabObject(k);
    TabFrame(ShownTab)->hide();
    TabFrame(k)->show();
    // A row whose topic is HelpTopics::None, such as Checkout, keeps the topic of the tab shown
    // before.
    if (TabTable(k).HelpContext != HelpTopics::None)
        HelpContext = TabTable(k).HelpContext;
    ShownTab = k;
    // Runs after the frames swap, so the new frame is laid out at once.
    Form_Resize();
    if (hidden)
        hidden->Hidden();
    // Hidden goes to the old tab before Shown goes to the new one; the mode layout and the refresh
    // then act with ShownTab already set to k.
    shown->Shown();
    ApplyModeLayout();
    UpdateStatusDisplay();
}
