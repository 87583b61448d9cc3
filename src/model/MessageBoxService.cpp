/*
 * Shows a modal Qt message box whose icon and buttons come from bit fields of the style code, and
 * maps the button pressed back to the MsgBox result codes.
 */
#include "MessageBoxService.h"

#include <QMessageBox>
#include <QPushButton>

int QtMessageBoxService::Show(QWidget* Owner, const QString& Prompt, int Style, const QString& Title)
{
    QMessageBox box(Owner);
    box.setText(Prompt);
    box.setWindowTitle(Title);
    // Bits 0x70 pick the icon: Exclamation plus YesNo is 52, which gives 48 here and 4 in the
    // button switch below.
    switch (Style & 0x70) {
    case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Any other button code, OkOnly included, yields a single Ok button.
    switch (Style & 0x0F) {
    case MsgBox::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgBox::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgBox::Yes;
    case QMessageBox::No: return MsgBox::No;
    case QMessageBox::Cancel: return MsgBox::Cancel;
    default: break;
    }
    // Esc or the close box on a box without Cancel.
    return (Style & 0x0F) == MsgBox::YesNo ? MsgBox::No : MsgBox::Ok;
}
