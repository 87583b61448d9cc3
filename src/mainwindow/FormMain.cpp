#include "FormMain.h"

#include "BasicTab.h"
#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "ConnectionSession.h"
#include "FileCommands.h"
#include "FormAbout.h"
#include "FormComms.h"
#include "FormTransmitDelay.h"
#include "FormUpgradeFirmware.h"
#include "InPlaceEditors.h"
#include "MainUpgradeHost.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"
#include "UnitParams.h"
#include "frmWizard.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QToolBar>

FormMain::FormMain(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("FormMain"));
    HelpFile.SetCHMFile(ProgramFolder::Path() + QStringLiteral("/HVR.chm"));
    // A parameter write waiting for the request slot runs a nested event loop
    // that a close could arrive in; the close waits until that request ends.
    CloseGuard = new BusyGuard(this);
    CloseGuard->SetBusyTest([this] {
        return Session().Control().IsOpen() && Session().IsWriteInFlight();
    });
    connect(&Session().Control(), &Mbaxp1::RequestDone, CloseGuard, &BusyGuard::RetryLater);
    connect(&Session().Control(), &Mbaxp1::RequestError, CloseGuard, &BusyGuard::RetryLater);

    CreateMenus();
    CreateToolbar();
    CreateTabs();
    Editors = new InPlaceEditors(this);
    CreateStatusBar();
    ConnectCommands();
    setMinimumSize(QSize(MinimumWidth, MinimumHeight) / UnitParams::TwipsPerPixel);
}

// The members go in the reverse of their order: the windows, the tabs, then
// the session they use.
FormMain::~FormMain() = default;

void FormMain::SetStatusText(const QString& Text)
{
    StatusBar1->setText(Text);
}

QString FormMain::StatusText() const
{
    return StatusBar1->text();
}

QAction* FormMain::ToolbarButton(const QString& Key) const
{
    const auto buttons = Toolbar1->actions();
    for (QAction* button : buttons) {
        if (button->data().toString() == Key)
            return button;
    }
    return nullptr;
}

void FormMain::Form_Resize()
{
    // The layouts follow every size change; a newly shown frame is laid out at once.
    if (QLayout* layout = centralWidget()->layout())
        layout->activate();
}
