// The main window's controls in their designed state: menus, toolbar, tab
// strip with one frame per tab, and the status bar.
#include "FormMain.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const MakerWebAddress = "www.quendral.example";

struct TabDef
{
    const char* Caption;
    const char* Key;
};

const TabDef Tabs[FormMain::TabCount] = {
    {"&Basic", "Basic"}, {"&Advanced", "Advanced"}, {"&Wizard", "Wizard"},
    {"&Distance", "Distance"}, {"&Checkout", "Checkout"},
};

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
    mnuOnline->setCheckable(true);
    mnuReinit = AddItem(mnuTools, "mnuReinit", "&Re-initialize");
    mnuTransmitDelayCalc = AddItem(mnuTools, "mnuTransmitDelayCalc", "Transmit Delay &Calculator");

    mnuHelp = AddMenu(menuBar(), "mnuHelp", "&Help");
    mnuHvrHelp = AddItem(mnuHelp, "mnuHvrHelp", "Vantelo Help");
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
    Toolbar1->toggleViewAction()->setEnabled(false);
    for (const ButtonDef& def : Buttons) {
        const QString key = QString::fromLatin1(def.Key);
        QAction* button = Toolbar1->addAction(style()->standardIcon(def.Picture), key);
        button->setObjectName(key);
        button->setData(key);
        button->setToolTip(QString::fromLatin1(def.ToolTip));
    }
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
    for (const TabDef& def : Tabs) {
        const int position = TabStrip1->addTab(QString::fromLatin1(def.Caption));
        TabStrip1->setTabData(position, QString::fromLatin1(def.Key));
    }
    layout->addWidget(TabStrip1);

    // The tab body; the frame of the visible tab fills it, hidden ones take no room.
    auto* body = new QFrame(central);
    body->setFrameShape(QFrame::StyledPanel);
    auto* bodyLayout = new QVBoxLayout(body);
    for (int k = 1; k <= TabCount; ++k) {
        auto* frame = new QFrame(body);
        frame->setObjectName(QStringLiteral("TabFrame%1").arg(k));
        bodyLayout->addWidget(frame);
        TabFrames[k] = frame;
    }
    layout->addWidget(body, 1);
    layout->setSpacing(0);
    setCentralWidget(central);

    auto* wizardLayout = new QVBoxLayout(TabFrames[TabWizard]);
    lblWizDesc = new QLabel(QStringLiteral("A Wizard has been provided to assist users in setting up the Halvorant Pro. "
                                           "Click the 'Start Wizard' button below to begin. You must be online to "
                                           "run the wizard."),
                            TabFrames[TabWizard]);
    lblWizDesc->setObjectName(QStringLiteral("lblWizDesc"));
    lblWizDesc->setWordWrap(true);
    cmdStartWizard = new QPushButton(QStringLiteral("Start Wizard"), TabFrames[TabWizard]);
    cmdStartWizard->setObjectName(QStringLiteral("cmdStartWizard"));
    wizardLayout->addWidget(lblWizDesc);
    wizardLayout->addWidget(cmdStartWizard, 0, Qt::AlignHCenter);
    wizardLayout->addStretch(1);

    connect(TabStrip1, &QTabBar::currentChanged, this, &FormMain::TabStrip1_Click);
}

void FormMain::CreateStatusBar()
{
    StatusBar1 = new QLabel(statusBar());
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1, 1);
}
