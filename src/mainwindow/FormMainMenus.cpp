// The main window's menu items, toolbar buttons and the Wizard tab's button:
// each opens a window, goes online or offline, or writes a command parameter.
#include "FormMain.h"

#include "ClassHalvo.h"
#include "ConnectionSession.h"
#include "FileCommands.h"
#include "FormAbout.h"
#include "FormComms.h"
#include "FormTransmitDelay.h"
#include "FormUpgradeFirmware.h"
#include "Global.h"
#include "MainUpgradeHost.h"
#include "MessageBoxService.h"
#include "Services.h"
#include "UnitParams.h"
#include "WizardTab.h"
#include "frmWizard.h"

#include <QAction>
#include <QToolBar>
#include <QUrl>

#include <functional>

// Wires each menu action and the Wizard tab's signal to its handler. Every handler except Exit
// goes through the leaving wrapper, so it runs only after LeaveEditors returns true, that is, once
// any open in-place editor has been committed or dropped.
void FormMain::ConnectCommands()
{
    // A menu takes the focus only while it is open, so an open editor is left here.
    const auto leaving = [this](std::function<void()> Handler) {
        // The returned lambda captures Handler by value, so it outlives the temporary passed to
        // leaving.
        return [this, Handler] {
            // When LeaveEditors refuses, the command is dropped, not queued. It refuses when a
            // value was rejected or a leave is already under way.
            if (LeaveEditors())
                Handler();
        };
    };
    connect(mnuFileOpen, &QAction::triggered, this, leaving([this] { mnuFileOpen_Click(); }));
    connect(mnuFileSave[0], &QAction::triggered, this, leaving([this] { mnuFileSave_Click(0); }));
    connect(mnuFileSave[1], &QAction::triggered, this, leaving([this] { mnuFileSave_Click(1); }));
    // Exit is not wrapped: close() reaches closeEvent, which leaves the editors itself.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuCommunications, &QAction::triggered, this, leaving([this] { mnuCommunications_Click(); }));
    connect(mnuOptionsUpgradeFirmware, &QAction::triggered, this,
            leaving([this] { mnuOptionsUpgradeFirmware_Click(); }));
    // The check mark follows the connection, not the click: undo Qt's own toggle first.
    connect(mnuOnline, &QAction::triggered, this, [this, leaving](bool Checked) {
        // Example: for an unchecked item Qt has already set the mark and passes true, so setting
        // false restores it before the handler runs.
        mnuOnline->setChecked(!Checked);
        // The wrapper is built and called at once, because this slot takes Checked and cannot be a
        // plain leaving() lambda.
        leaving([this] { mnuOnline_Click(); })();
    });
    connect(mnuReinit, &QAction::triggered, this, leaving([this] { mnuReinit_Click(); }));
    connect(mnuTransmitDelayCalc, &QAction::triggered, this, leaving([this] { mnuTransmitDelayCalc_Click(); }));
    connect(mnuHvrHelp, &QAction::triggered, this, leaving([this] { mnuHvrHelp_Click(); }));
    connect(mnuQuendralWeb, &QAction::triggered, this, leaving([this] { mnuQuendralWeb_Click(); }));
    connect(mnuHelpAbout, &QAction::triggered, this, leaving([this] { mnuHelpAbout_Click(); }));
    connect(Wizard, &WizardTab::cmdStartWizard_Click, this, leaving([this] { cmdStartWizard_Click(); }));
}

// Each toolbar action carries its key as a string in data(). A key that matches no branch does
// nothing.
void FormMain::Toolbar1_ButtonClick(QAction* Button)
{
    // Toolbar buttons take no focus either.
    if (!LeaveEditors())
        return;
    const QString key = Button->data().toString();
    if (key == QLatin1String("Online"))
        GoOnline(false);
    else if (key == QLatin1String("Offline"))
        GoOffline();
    else if (key == QLatin1String("Open File"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("Save File"))
        mnuFileSave_Click(0);
    else if (key == QLatin1String("Save HVR"))
        Session().Model().SetParamValue(UnitParams::ParamSaveChanges, UnitParams::SaveChangesStore);
    else if (key == QLatin1String("Help"))
        mnuHvrHelp_Click();
    else if (key == QLatin1String("Exit"))
        close();
}

void FormMain::mnuFileOpen_Click()
{
    // A false result from Open leaves the layout and the displays as they were.
    if (!Files().Open())
        return;
    ApplyModeLayout();
    // The markers follow the new values at once; the boxes and the list must too.
    UpdateStatusDisplay();
}

// Index 1 asks Save for its second form and any other index for the first; the result is Save's
// own.
bool FormMain::mnuFileSave_Click(int Index)
{
    return Files().Save(Index == 1);
}

void FormMain::mnuCommunications_Click()
{
    // The dialog is made on first use and kept, so the accepted connection is made only once.
    if (!Comms) {
        Comms = std::make_unique<FormComms>(Session(), Session().Model(), &HelpFile, this);
        // Settings are applied only on acceptance, and AcceptedSettings is dereferenced, so it
        // must hold a value then.
        connect(Comms.get(), &QDialog::accepted, this, [this] { Session().ApplyLineSettings(*Comms->AcceptedSettings()); });
    }
    Comms->exec();
}

void FormMain::mnuOptionsUpgradeFirmware_Click()
{
    // The host and the dialog are made together; the dialog is given the host by reference, so the
    // host must live as long as it.
    if (!UpgradeFirmware) {
        // The upgrade connects without the read-or-write question.
        UpgradeHostPart = std::make_unique<MainUpgradeHost>(Session(), Session().Model(), [this] { GoOnline(true); },
                                                            [this] { GoOffline(); });
        UpgradeFirmware = std::make_unique<FormUpgradeFirmware>(*UpgradeHostPart, this);
    }
    UpgradeFirmware->exec();
}

void FormMain::mnuOnline_Click()
{
    // Online goes offline; otherwise it connects with GoOnline(false), the same call as the
    // toolbar's Online button.
    if (Session().IsOnline())
        GoOffline();
    else
        GoOnline(false);
}

void FormMain::mnuReinit_Click()
{
    const int answer = Global::ShowMessageBox(
        QStringLiteral("Are you sure? This will reset all parameters back to the factory default values."),
        MsgBox::YesNo | MsgBox::Question);
    // Only Yes writes the reinitialise command; any other answer changes nothing.
    if (answer == MsgBox::Yes)
        Session().Model().SetParamValue(UnitParams::ParamCommand, UnitParams::CommandReinitialize);
}

void FormMain::mnuTransmitDelayCalc_Click()
{
    // A callback, not a flag, lets the form ask whether the control is open each time it needs to,
    // not only at creation.
    if (!TransmitDelay)
        TransmitDelay = std::make_unique<FormTransmitDelay>(
            Session().Model(), [this] { return Session().Control().IsOpen(); }, &HelpFile, this);
    TransmitDelay->exec();
}

void FormMain::mnuHvrHelp_Click()
{
    HelpFile.HHDisplayContents(this);
}

void FormMain::mnuQuendralWeb_Click()
{
    // The caption is the address; the shell needs it with its scheme.
    Services::UrlOpener().OpenUrl(QUrl::fromUserInput(mnuQuendralWeb->text()).toString());
}

void FormMain::mnuHelpAbout_Click()
{
    // Built once and reused like the other dialogs; it is given the main window itself.
    if (!About)
        About = std::make_unique<FormAbout>(*this);
    About->exec();
}

void FormMain::cmdStartWizard_Click()
{
    // Made on first use on the session's model and reopened afterwards.
    if (!WizardDialog)
        WizardDialog = std::make_unique<frmWizard>(Session().Model(), &HelpFile, this);
    WizardDialog->exec();
}
