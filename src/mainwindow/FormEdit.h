#pragma once

#include "UnitParams.h"

#include <QDialog>
#include <QtGlobal>

#include <array>
#include <functional>

class ClassHalvo;
class FocusValidator;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Enter Value": one parameter's value typed either as its raw value or as
// volts, each box showing the other's conversion once it is left. OK commits
// the raw box; Cancel, Esc and the close box write nothing.
class FormEdit : public QDialog
{
    Q_OBJECT
public:
    // The main window's commit of a typed text for parameter Tag: true when it
    // was written; otherwise it has shown its message.
    using CommitFunction = std::function<bool(int Tag, const QString& Text)>;

    // Parameters whose raw value stands for 0 to 10 V, edited with this dialog.
    static bool IsVoltageParameter(int Tag)
    {
        return Tag == UnitParams::ParamManualOutput ||
               (Tag >= UnitParams::ParamFirstOutputCal && Tag <= UnitParams::ParamLastOutputCal);
    }

    // The list's way in: loads the dialog for parameter Tag with the text of its
    // Value cell, the parameter's limits and 0 to 10 V, and shows it modally.
    static void EditValue(QWidget* Owner, const ClassHalvo& Halvo, int Tag, const QString& CellText,
                          CommitFunction Commit);

    FormEdit(const ClassHalvo& Halvo, CommitFunction Commit, QWidget* Parent = nullptr);

    // What the opener sets: the raw box from the text of the parameter's Value
    // cell (a unit symbol after the number dropped), the parameter's limits
    // for the raw box and 0 to 10 V for the other.
    void Load(int Tag, const QString& CellText);

    // Limits of the two boxes. Raw limits are the parameter's own, full 32 bits.
    qint32 RawMin = 0;
    qint32 RawMax = 0;
    double EngMin = 0;
    double EngMax = 10;

    void reject() override;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void OptionDataType_Click(int Index);
    bool TextDataVal_Validate(int Index);
    void TextDataVal_LostFocus(int Index);
    void CommandOK_Click();
    void CommandCancel_Click();
    void EnableBox(int Index);

    const ClassHalvo& Halvo;
    CommitFunction Commit;
    FocusValidator* Validator = nullptr;
    // The parameter being edited, as the raw box's tag.
    int Tag = 0;
    // The commit may wait for the line; the dialog stays until it is done.
    bool Committing = false;

    // 0 raw value, 1 volts.
    std::array<QLineEdit*, 2> TextDataVal{};
    std::array<QRadioButton*, 2> OptionDataType{};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
};
