#include "FormMain.h"

#include "BasicTab.h"
#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "ConnectionSession.h"
#include "FileCommands.h"
#include "FormComms.h"
#include "InPlaceEditors.h"
#include "MainUpgradeHost.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"
#include "UnitParams.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QToolBar>

FormMain::FormMain(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("FormMain"));
    SessionPart = new ConnectionSession(*this, this);
    HelpFile.SetCHMFile(ProgramFolder::Path() + QStringLiteral("/HVR.chm"));
    FilesPart = std::make_unique<FileCommands>(Session().Model(), this, [this] { return Session().IsOnline(); });
    // A parameter write waiting for the request slot runs a nested event loop
    // that a close could arrive in; the close waits until that request ends.
    CloseGuard = new BusyGuard(this);
    CloseGuard->SetBusyTest([this] {
        const Mbaxp1& control = Session().Control();
        return control.IsOpen() && control.IsBusy(UnitParams::SingleWriteHandle);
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

FormMain::~FormMain()
{
    // The Basic tab reads the model, and its boxes refresh as they lose the focus.
    delete Basic;
    // The model goes with the session; from here on nothing of the window reaches it.
    ModelLoaded = false;
    // The communications dialog and its search hold the session, the first child and so the first to go.
    delete Comms;
}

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
