// The main window's side of the connection: going online and offline through
// the connection controller, and the commands that follow the connection.
#include "FormMain.h"

#include "ClassHalvo.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "FormReadWrite.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "WizardTab.h"

#include <QAction>

void FormMain::GoOnline(bool ReadFlag)
{
    if (ModelLoaded)
        Session().Controller().GoOnline(ReadFlag);
}

void FormMain::GoOffline()
{
    // A value committed on the way here is still on the line; closing would cut it off.
    if (!ModelLoaded)
        return;
    Session().Context().WaitForWriteSlot();
    Session().Controller().GoOffline();
}

void FormMain::ShowConnectionPhase(Phase Now)
{
    const bool online = Now != Phase::Offline;
    mnuOnline->setChecked(online);
    mnuReinit->setEnabled(online);
    ToolbarButton(QStringLiteral("Online"))->setEnabled(!online);
    ToolbarButton(QStringLiteral("Offline"))->setEnabled(online);
    ToolbarButton(QStringLiteral("Save HVR"))->setEnabled(online);
    mnuOptionsUpgradeFirmware->setEnabled(!online);
    Wizard->SetOnline(online);
}

void FormMain::FirstReadDone()
{
    ApplyModeLayout();
}

int FormMain::AskReadWrite()
{
    return FormReadWrite::Ask(this);
}

void FormMain::ShowMessage(const RuleMessage& Message)
{
    Global::ShowMessageBox(Message);
}
