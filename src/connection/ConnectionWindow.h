#pragma once

#include <QString>

struct RuleMessage;

// What the connection controller tells the main window: the phase of the
// connection (the window sets the commands that follow it), the status bar
// text, the refresh of the visible tab, the first good read after going online
// and the connection's messages; and what it asks: the read-or-write prompt.
class ConnectionWindow
{
public:
    enum ReadWriteChoice { ChoiceRead = 0, ChoiceWrite = 1, ChoiceCancel = 2 };
    // Offline; online waiting for the probe's answer, sending the whole set on
    // connecting, or reading continuously.
    enum class Phase { Offline, Identifying, WritingAll, Polling };

    virtual ~ConnectionWindow() = default;

    // At every change of phase, and again on every way offline.
    virtual void ShowConnectionPhase(Phase Now) = 0;
    virtual void SetStatusText(const QString& Text) = 0;
    virtual void UpdateStatusDisplay() = 0;
    // The first read of the whole block answered after going online: once per
    // going online, before that read's refresh.
    virtual void FirstReadDone() = 0;
    // Shows FormReadWrite modally; returns a ReadWriteChoice.
    virtual int AskReadWrite() = 0;
    // Shows a message of the connection (a failure, a finished download) modally.
    virtual void ShowMessage(const RuleMessage& Message) = 0;
};
