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

// The program's one message box, owned by the main window. It keeps the name
// the rest of the program knows it by, beside the model's conversions in Global.
namespace Global {

// Title empty: the application title.
int ShowMessageBox(const QString& Prompt, int Style, const QString& Title = QString());
int ShowMessageBox(const RuleMessage& Message);
// Installs the service and owner window used by ShowMessageBox (and returns the
// previous service); without one, the platform's message box is used. The owner
// is held as a QObject so that this library needs no window toolkit.
MessageBoxService* SetMessageBoxService(MessageBoxService* Service, QObject* Owner = nullptr);
// The windowed program's real message box, installed once at start. Without
// it a box answers as if closed at once (Cancel, No, else OK).
void SetPlatformMessageBoxService(MessageBoxService* Service);
MessageBoxService& MessageBoxes();
QObject* MessageBoxOwner();

} // namespace Global
