/*
 * A modal dialog turns two sums typed by the user into the master unit's two transmit delay
 * parameters, which it can then write to the model. Every edit of either sum box recomputes the
 * results through TransmitDelay::Calculate, and the validator reformats a sum box it checks. The
 * write button sets both parameters after a confirmation and ticks the save box. Closing then sets
 * the save-changes parameter when that box is ticked and enabled. A shared BusyGuard makes a
 * second write and closing do nothing while a write runs.
 */
#include "FormTransmitDelay.h"

#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "ClassMyHtmlHelp.h"
#include "FocusValidator.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "TransmitDelay.h"
#include "UnitParams.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QLabel* WrappedLabel(const QString& Text)
{
    auto* label = new QLabel(Text);
    label->setWordWrap(true);
    return label;
}

// Editable false disables the box, so the two result boxes show values that cannot be typed into.
QLineEdit* NumberBox(const QString& Name, bool Editable)
{
    auto* box = new QLineEdit;
    box->setObjectName(Name);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(100);
    box->setEnabled(Editable);
    return box;
}

} // namespace

// Only builds the widgets and connections; the values are set by Form_Load each time the dialog is
// shown.
FormTransmitDelay::FormTransmitDelay(ClassHalvo& Model, std::function<bool()> ConnectionOpen, ClassMyHtmlHelp* Help,
                                     QWidget* Parent)
    : QDialog(Parent)
    , Halvo(Model)
    , ConnectionOpen(std::move(ConnectionOpen))
    , HelpFile(Help)
{
    setWindowTitle(QStringLiteral("Transmit Delay Calculator"));
    setModal(true);
    setObjectName(QStringLiteral("FormTransmitDelay"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(QStringLiteral(
        "In multi-unit installations, the Transmit Delay on the master unit must be set long enough to allow all "
        "slave units to transmit and receive before the master unit re-initiates its own transmission.")));

    TextSumOfDelays = NumberBox(QStringLiteral("TextSumOfDelays"), true);
    TextSumOfRanges = NumberBox(QStringLiteral("TextSumOfRanges"), true);
    const std::array<std::pair<QString, QString>, 2> sums{
        {{QStringLiteral("Add up each of the Transmit Delay Low (parameter 21) values in each of the slave units and "
                         "enter the total value in the field below."),
          QStringLiteral("Sum of Delay values")},
         {QStringLiteral("Add up each of the Max Range (parameter 25) values in each of the slave units and enter the "
                         "total value in the field below."),
          QStringLiteral("Sum of  Max Range values")}}};
    auto* validator = new FocusValidator(this);
    Writes = new BusyGuard(this);
    const std::array<QLineEdit*, 2> sumBoxes{TextSumOfDelays, TextSumOfRanges};
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(WrappedLabel(sums[i].first));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(sums[i].second));
        row->addWidget(sumBoxes[i]);
        row->addStretch(1);
        layout->addLayout(row);
        // SumBox_Validate always returns true, so a bad sum only warns and never holds the focus.
        validator->Watch(sumBoxes[i], [this](QLineEdit* Box) { return SumBox_Validate(Box); });
        // Every text change recomputes the results, including the rewrite made by SumBox_Validate.
        connect(sumBoxes[i], &QLineEdit::textChanged, this, &FormTransmitDelay::CalculateTransmitDelay);
    }

    LabelActualDelay = new QLabel;
    LabelActualDelay->setObjectName(QStringLiteral("LabelActualDelay"));
    layout->addWidget(LabelActualDelay);
    layout->addWidget(WrappedLabel(
        QStringLiteral("The values below need to be entered into the Transmit Delay settings of the Master unit.")));

    auto* results = new QGridLayout;
    TextTransmitDelayLow = NumberBox(QStringLiteral("TextTransmitDelayLow"), false);
    TextTransmitDelayHigh = NumberBox(QStringLiteral("TextTransmitDelayHigh"), false);
    results->addWidget(new QLabel(QStringLiteral("(21) Master Transmit Delay (low)")), 0, 0);
    results->addWidget(TextTransmitDelayLow, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("(22) Master Transmit Delay (high)")), 1, 0);
    results->addWidget(TextTransmitDelayHigh, 1, 1);
    results->setColumnStretch(2, 1);
    layout->addLayout(results);

    CommandSetTransmitDelayValues =
        new QPushButton(QStringLiteral("Write above values to the Transmit Delay parameters"));
    CommandSetTransmitDelayValues->setObjectName(QStringLiteral("CommandSetTransmitDelayValues"));
    // Neither the write nor the help button takes Enter; Close is the default button, so Enter
    // closes the dialog.
    CommandSetTransmitDelayValues->setAutoDefault(false);
    connect(CommandSetTransmitDelayValues, &QPushButton::clicked, this,
            &FormTransmitDelay::CommandSetTransmitDelayValues_Click);
    layout->addWidget(CommandSetTransmitDelayValues);

    chkSaveSettings = new QCheckBox(QStringLiteral("Save Changes in Halvorant Pro when window closes."));
    chkSaveSettings->setObjectName(QStringLiteral("chkSaveSettings"));
    chkSaveSettings->setToolTip(QStringLiteral("Save parameter changes in Halvorant Pro"));
    layout->addWidget(chkSaveSettings);

    auto* buttons = new QHBoxLayout;
    CommandHelp = new QPushButton(QStringLiteral("Help"));
    CommandHelp->setObjectName(QStringLiteral("CommandHelp"));
    CommandHelp->setAutoDefault(false);
    connect(CommandHelp, &QPushButton::clicked, this, &FormTransmitDelay::CommandHelp_Click);
    CommandClose = new QPushButton(QStringLiteral("Close"));
    CommandClose->setObjectName(QStringLiteral("CommandClose"));
    CommandClose->setDefault(true);
    // Close goes through reject and so through done, where Form_Unload runs.
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(CommandHelp);
    buttons->addStretch(1);
    buttons->addWidget(CommandClose);
    layout->addLayout(buttons);
}

void FormTransmitDelay::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // The fields are reset only when the program shows the dialog.
    if (!Event->spontaneous())
        Form_Load();
}

void FormTransmitDelay::Form_Load()
{
    LabelActualDelay->setText(QStringLiteral("0.00 ms"));
    chkSaveSettings->setChecked(false);
    {
        // Blocking the signals keeps the two setText calls from recomputing twice over half-set
        // values; one recalculation follows.
        const QSignalBlocker delays(TextSumOfDelays);
        const QSignalBlocker ranges(TextSumOfRanges);
        TextSumOfDelays->setText(QStringLiteral("0"));
        TextSumOfRanges->setText(QStringLiteral("0.00"));
    }
    CalculateTransmitDelay();
    // Decided once: a connection opened later does not make Write usable.
    const bool online = ConnectionOpen();
    CommandSetTransmitDelayValues->setEnabled(online);
    // The save box shares the online state, and Form_Unload writes only when it is enabled. An
    // offline dialog therefore never stores changes.
    chkSaveSettings->setEnabled(online);
    TextSumOfDelays->setFocus(Qt::OtherFocusReason);
}

void FormTransmitDelay::CalculateTransmitDelay()
{
    const auto result = TransmitDelay::Calculate(TextSumOfDelays->text(), TextSumOfRanges->text());
    // A failed calculation clears both results but leaves the label showing the last delay text.
    if (!result) {
        TextTransmitDelayLow->clear();
        TextTransmitDelayHigh->clear();
        return;
    }
    LabelActualDelay->setText(result->DelayText);
    TextTransmitDelayHigh->setText(result->High);
    TextTransmitDelayLow->setText(result->Low);
}

// The sums only warn: the focus moves on either way.
bool FormTransmitDelay::SumBox_Validate(QLineEdit* Box)
{
    if (!Global::IsNumericText(Box->text())) {
        Global::ShowMessageBox(QStringLiteral("Please enter a numeric value."), MsgBox::OkOnly | MsgBox::Exclamation);
        return true;
    }
    // The delays and the ranges each have their own number format.
    const QString formatted = Box == TextSumOfDelays ? TransmitDelay::FormatSumOfDelays(Box->text())
                                                     : TransmitDelay::FormatSumOfRanges(Box->text());
    // Text already in its formatted form is not set again, which avoids a textChanged and a
    // needless recalculation.
    if (formatted != Box->text())
        Box->setText(formatted);
    return true;
}

void FormTransmitDelay::CommandSetTransmitDelayValues_Click()
{
    // Empty results (a sum that is no number or out of range): nothing to write.
    if (Writes->IsBusy() || TextTransmitDelayLow->text().isEmpty() || TextTransmitDelayHigh->text().isEmpty())
        return;
    const int answer = Global::ShowMessageBox(
        QStringLiteral("Are you sure? This should only be done on the Master Unit in a multi-unit installation."),
        MsgBox::YesNo | MsgBox::Question);
    if (answer != MsgBox::Yes)
        return;
    // The result text may carry the parameter's unit suffix, so it is stripped by that parameter's
    // format before conversion to a raw value.
    const auto typed = [this](const QLineEdit* Box, int Tag) {
        const ParamFormat format = Halvo.FormatOf(Tag);
        return Global::TextToRaw(format, Global::StripUnitSuffix(format, Box->text()));
    };
    const auto low = typed(TextTransmitDelayLow, UnitParams::ParamTransmitDelayLow);
    const auto high = typed(TextTransmitDelayHigh, UnitParams::ParamTransmitDelayHigh);
    // If either value fails to convert, neither is written, so this path never sets one delay
    // without the other.
    if (!low || !high)
        return;
    {
        // The guard is held across both writes and released at the closing brace, before the save
        // box is ticked.
        BusyGuard::Scope busy(*Writes);
        Halvo.SetParamValue(UnitParams::ParamTransmitDelayLow, *low);
        Halvo.SetParamValue(UnitParams::ParamTransmitDelayHigh, *high);
    }
    // Ticking the box makes closing the dialog store the new values.
    chkSaveSettings->setChecked(true);
}

void FormTransmitDelay::CommandHelp_Click()
{
    // Without a help object the button does nothing.
    if (HelpFile)
        HelpFile->HHDisplayTopicID(this, HelpContext);
}

void FormTransmitDelay::Form_Unload()
{
    if (chkSaveSettings->isEnabled() && chkSaveSettings->isChecked()) {
        BusyGuard::Scope busy(*Writes);
        Halvo.SetParamValue(UnitParams::ParamSaveChanges, UnitParams::SaveChangesStore);
    }
}

// While a write is busy, or once the dialog is hidden, the close is ignored and the base done is
// not called. Form_Unload therefore runs at most once per showing.
void FormTransmitDelay::done(int Result)
{
    if (Writes->IsBusy() || !isVisible())
        return;
    Form_Unload();
    QDialog::done(Result);
}
