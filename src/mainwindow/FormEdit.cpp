#include "FormEdit.h"

#include "ClassHalvo.h"
#include "FocusValidator.h"
#include "Global.h"
#include "TextBoxFunctions.h"
#include "UnitParams.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <optional>

namespace {

void PlaceInTwips(QWidget* Control, int Left, int Top, int Width, int Height)
{
    constexpr int Tw = UnitParams::TwipsPerPixel;
    Control->setGeometry(Left / Tw, Top / Tw, Width / Tw, Height / Tw);
}

// Volts as the box shows them.
constexpr int VoltPlaces = 2;

} // namespace

void FormEdit::EditValue(QWidget* Owner, const ClassHalvo& Halvo, int Tag, const QString& CellText,
                         CommitFunction Commit)
{
    FormEdit dialog(Halvo, std::move(Commit), Owner);
    dialog.Load(Tag, CellText);
    dialog.exec();
}

FormEdit::FormEdit(const ClassHalvo& Model, CommitFunction CommitValue, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , Halvo(Model)
    , Commit(std::move(CommitValue))
{
    Q_ASSERT(Commit);
    setObjectName(QStringLiteral("FormEdit"));
    setWindowTitle(QStringLiteral("Enter Value"));
    setModal(true);
    setFixedSize(2805 / UnitParams::TwipsPerPixel, 1740 / UnitParams::TwipsPerPixel);

    Validator = new FocusValidator(this);
    const char* const options[2] = {"&Raw", "&Volts"};
    for (int i = 0; i < 2; ++i) {
        TextDataVal[i] = new QLineEdit(this);
        TextDataVal[i]->setObjectName(QStringLiteral("TextDataVal%1").arg(i));
        PlaceInTwips(TextDataVal[i], 1320, 120 + 480 * i, 855, 285);
        Validator->Watch(TextDataVal[i], [this, i](QLineEdit*) {
            if (!TextDataVal_Validate(i))
                return false;
            TextDataVal_LostFocus(i);
            return true;
        });
        OptionDataType[i] = new QRadioButton(QString::fromLatin1(options[i]), this);
        OptionDataType[i]->setObjectName(QStringLiteral("OptionDataType%1").arg(i));
        PlaceInTwips(OptionDataType[i], 480, 120 + 480 * i, 735, 255);
        connect(OptionDataType[i], &QRadioButton::clicked, this, [this, i] { OptionDataType_Click(i); });
    }
    // No default button: Enter in a box does not commit.
    CommandOK = new QPushButton(QStringLiteral("&OK"), this);
    CommandOK->setObjectName(QStringLiteral("CommandOK"));
    CommandOK->setAutoDefault(false);
    PlaceInTwips(CommandOK, 240, 1080, 1095, 495);
    connect(CommandOK, &QPushButton::clicked, this, &FormEdit::CommandOK_Click);
    CommandCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    CommandCancel->setObjectName(QStringLiteral("CommandCancel"));
    CommandCancel->setAutoDefault(false);
    PlaceInTwips(CommandCancel, 1440, 1080, 1095, 495);
    connect(CommandCancel, &QPushButton::clicked, this, &FormEdit::CommandCancel_Click);

    setTabOrder(TextDataVal[0], TextDataVal[1]);
    setTabOrder(TextDataVal[1], CommandOK);
    setTabOrder(CommandOK, CommandCancel);
    setTabOrder(CommandCancel, OptionDataType[0]);
    setTabOrder(OptionDataType[0], OptionDataType[1]);

    OptionDataType[0]->setChecked(true);
    OptionDataType_Click(0);
}

void FormEdit::Load(int ParamTag, const QString& CellText)
{
    Tag = ParamTag;
    TextDataVal[0]->setText(Global::StripUnitSuffix(Halvo.FormatOf(ParamTag), CellText));
    RawMin = Halvo.ParamMin(ParamTag);
    RawMax = Halvo.ParamMax(ParamTag);
    EngMin = 0;
    EngMax = 10;
}

void FormEdit::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (Event->spontaneous())
        return;
    const int active = OptionDataType[0]->isChecked() ? 0 : 1;
    TextDataVal[active]->setFocus(Qt::OtherFocusReason);
    TextBoxFunctions::SelectAllText(TextDataVal[active]);
}

bool FormEdit::event(QEvent* Event)
{
    // Coming back to the dialog shows the voltage of the raw box again. Not
    // while volts are being typed: that text has not reached the raw box yet.
    // Nor from a raw text its check refuses, when the activation comes back
    // from the check's own message box: the voltage box keeps the last value
    // that passed.
    if (Event->type() == QEvent::WindowActivate && OptionDataType[0]->isChecked() &&
        TextBoxFunctions::IsValueInRange(TextDataVal[0]->text(), RawMin, RawMax))
        TextDataVal_LostFocus(0);
    return QDialog::event(Event);
}

void FormEdit::OptionDataType_Click(int Index)
{
    // A box that refuses its text keeps the focus, and so its option.
    if (isVisible() && !Validator->ValidateFocused()) {
        OptionDataType[1 - Index]->setChecked(true);
        return;
    }
    EnableBox(Index);
}

void FormEdit::EnableBox(int Index)
{
    TextDataVal[Index]->setEnabled(true);
    // Focus first, so the other box is left (and converted) before it is disabled.
    if (isVisible())
        TextDataVal[Index]->setFocus(Qt::OtherFocusReason);
    TextDataVal[1 - Index]->setEnabled(false);
}

bool FormEdit::TextDataVal_Validate(int Index)
{
    if (Index == 0)
        return TextBoxFunctions::ValidateTextBoxValue(TextDataVal[0], QStringLiteral("the raw value"), RawMin, RawMax,
                                                      false);
    return TextBoxFunctions::ValidateTextBoxValue(TextDataVal[1], QStringLiteral("the formatted value"), EngMin,
                                                  EngMax, false);
}

// Text that is not a number (a cell that showed none) converts to nothing.
void FormEdit::TextDataVal_LostFocus(int Index)
{
    const auto number = Global::NumberOfText(TextDataVal[Index]->text());
    if (!number)
        return;
    if (Index == 0) {
        const double raw = static_cast<double>(Global::RoundHalfEven(*number));
        const double volts = Global::Interpolate(raw, RawMin, RawMax, EngMin, EngMax);
        TextDataVal[1]->setText(Global::FormatNumber(volts, VoltPlaces));
        return;
    }
    // The raw text keeps its fraction; the commit rounds it.
    const double raw = Global::Interpolate(*number, EngMin, EngMax, RawMin, RawMax);
    TextDataVal[0]->setText(QString::number(raw, 'f', QLocale::FloatingPointShortest));
    TextDataVal[1]->setText(Global::FormatNumber(*number, VoltPlaces));
}

void FormEdit::CommandOK_Click()
{
    // Alt+O leaves no box: the focused one is checked and converted here.
    if (Committing || !Validator->ValidateFocused())
        return;
    Committing = true;
    QPointer<FormEdit> self(this);
    const bool written = Commit(Tag, TextDataVal[0]->text());
    if (!self)
        return;
    Committing = false;
    if (written)
        accept();
    else
        TextBoxFunctions::SelectAllText(TextDataVal[0]);
}

void FormEdit::CommandCancel_Click()
{
    if (Validator->ValidateFocused())
        reject();
}

// Esc and the close box come here directly. A commit waiting for the line
// finishes first: its value is on its way to the unit.
void FormEdit::reject()
{
    if (!Committing)
        QDialog::reject();
}
