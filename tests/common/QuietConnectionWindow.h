#pragma once

#include "ConnectionWindow.h"
#include "Global.h"
#include "MessageBoxService.h"

#include <QString>

// The main window as the connection controller sees it, with nothing to show:
// it keeps the last status text, counts refreshes and answers the read-or-write
// prompt with Answer; its messages go to the installed message boxes.
class QuietConnectionWindow : public ConnectionWindow
{
public:
    explicit QuietConnectionWindow(int Answer = ChoiceCancel) : Answer(Answer) {}

    QString Status;
    int Refreshes = 0;
    int Answer;

    void ShowConnectionPhase(Phase) override {}
    void SetStatusText(const QString& Text) override { Status = Text; }
    void UpdateStatusDisplay() override { ++Refreshes; }
    void FirstReadDone() override {}
    int AskReadWrite() override { return Answer; }
    void ShowMessage(const RuleMessage& Message) override { Global::ShowMessageBox(Message); }
};
