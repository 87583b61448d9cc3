// The main window's side of the connection: going online and offline through
// the connection controller, and the commands that follow the connection.
#include "FormMain.h"

#include "ClassHalvo.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "FormReadWrite.h"

#include <QAction>
#include <QPushButton>

void FormMain::CreateConnectionController()
{
    Q_ASSERT(Halvo);
    Session().Attach(*Halvo, *this);
}

ConnectionController& FormMain::Controller() const
{
    return Session().Controller();
}

void FormMain::GoOnline(bool ReadFlag)
{
    if (Session().IsAttached())
        Controller().GoOnline(ReadFlag);
}

void FormMain::GoOffline()
{
    // A value committed on the way here is still on the line; closing would cut it off.
    if (Halvo)
        Halvo->WaitForWriteSlot();
    if (Session().IsAttached())
        Controller().GoOffline();
}

void FormMain::SetOnlineChecked(bool Checked)
{
    mnuOnline->setChecked(Checked);
}

void FormMain::SetReinitEnabled(bool Enabled)
{
    mnuReinit->setEnabled(Enabled);
}

void FormMain::SetToolbarOnlineEnabled(bool Enabled)
{
    ToolbarButton(QStringLiteral("Online"))->setEnabled(Enabled);
}

void FormMain::SetToolbarOfflineEnabled(bool Enabled)
{
    ToolbarButton(QStringLiteral("Offline"))->setEnabled(Enabled);
}

void FormMain::SetToolbarSaveHvrEnabled(bool Enabled)
{
    ToolbarButton(QStringLiteral("Save HVR"))->setEnabled(Enabled);
}

void FormMain::SetUpgradeFirmwareEnabled(bool Enabled)
{
    mnuOptionsUpgradeFirmware->setEnabled(Enabled);
}

void FormMain::SetStartWizardEnabled(bool Enabled)
{
    cmdStartWizard->setEnabled(Enabled);
}

int FormMain::AskReadWrite()
{
    return FormReadWrite::Ask(this);
}
