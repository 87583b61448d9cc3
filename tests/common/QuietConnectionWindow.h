#pragma once

#include "ConnectionWindow.h"

#include <QString>

// The main window as the connection controller sees it, with nothing to show:
// it keeps the last status text, counts refreshes and answers the read-or-write
// prompt with Answer.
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
    void ApplyModeLayout() override {}
    int AskReadWrite() override { return Answer; }
};
