#pragma once

#include <QString>

class QObject;

// Message-box style codes (buttons plus icon) and the button codes returned.
namespace MsgBox {
enum Style : int {
    OkOnly = 0,
    YesNoCancel = 3,
    YesNo = 4,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};
enum Result : int {
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};
}

// A message a rule hands its window to show: an empty prompt is none. Style is
// buttons + icon as above; an empty title is the application's.
struct RuleMessage
{
    QString Prompt;
    int Style = MsgBox::OkOnly;
    QString Title;

    bool IsEmpty() const { return Prompt.isEmpty(); }
    bool operator==(const RuleMessage&) const = default;
};

// Every modal message the program shows goes through one of these, so tests
// can answer them. Style is buttons + icon as above; the result a button code.
// Owner is the window the box is shown over (a QWidget, or none).
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;
    virtual int Show(QObject* Owner, const QString& Prompt, int Style, const QString& Title) = 0;
};
