#pragma once

#include <QString>

struct RuleMessage;

// What the connection controller needs of the main window: the online/offline
// state of its commands, the status bar, the refresh of the visible tab, the
// Basic-tab mode layout, the read-or-write prompt and the connection's messages.
class ConnectionWindow
{
public:
    enum ReadWriteChoice { ChoiceRead = 0, ChoiceWrite = 1, ChoiceCancel = 2 };

    virtual ~ConnectionWindow() = default;

    // The commands that follow the connection, called in this order.
    virtual void SetOnlineChecked(bool Checked) = 0;           // Tools > Online check mark
    virtual void SetReinitEnabled(bool Enabled) = 0;           // Tools > Re-initialize
    virtual void SetToolbarOnlineEnabled(bool Enabled) = 0;    // toolbar "Online"
    virtual void SetToolbarOfflineEnabled(bool Enabled) = 0;   // toolbar "Offline"
    virtual void SetToolbarSaveHvrEnabled(bool Enabled) = 0;   // toolbar "Save HVR"
    virtual void SetUpgradeFirmwareEnabled(bool Enabled) = 0;  // Options > Upgrade Firmware...
    virtual void SetStartWizardEnabled(bool Enabled) = 0;      // Wizard tab "Start Wizard"

    virtual void SetStatusText(const QString& Text) = 0;
    virtual void UpdateStatusDisplay() = 0;
    virtual void ApplyModeLayout() = 0;
    // Shows FormReadWrite modally; returns a ReadWriteChoice.
    virtual int AskReadWrite() = 0;
    // Shows a message of the connection (a failure, a finished download) modally.
    virtual void ShowMessage(const RuleMessage& Message) = 0;
};
