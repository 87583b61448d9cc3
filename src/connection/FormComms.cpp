/*
 * Implements the modal communications setup dialog: it shows the state's port, address, baud and
 * parity/stop, lets them be edited or found by a search, and refreshes the state's time-out and
 * CRC error counts once a second while shown. Nothing here writes the line settings into the
 * state: OK validates both boxes and stores a LineSettings in Accepted for the opener to apply,
 * while every reject puts the state's own settings back into the control, undoing what a search
 * left there. Form_Load refills everything at each show the program asks for. While the control is
 * open the settings, OK and Search are disabled.
 */
#include "FormComms.h"

#include "ClassHalvo.h"
#include "ClassMyHtmlHelp.h"
#include "ConnectionSession.h"
#include "DeviceSearch.h"
#include "FocusValidator.h"
#include "FormSearch.h"
#include "PortResolver.h"
#include "TextBoxFunctions.h"
#include "TextFit.h"
#include "UnitParams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Period of the counter refresh; hideEvent stops the timer and Form_Load starts it.
constexpr int StatisticsInterval = 1000;
// Room for a usual device path; a longer one is shortened, so the dialog
// never changes its size (and its buttons never move) while a port is typed.
constexpr int PortPathChars = 30;

QLabel* CaptionLabel(const QString& Name, const QString& Text)
{
    auto* label = new QLabel(Text);
    label->setObjectName(Name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* CountLabel(const QString& Name)
{
    auto* label = new QLabel(QStringLiteral("0"));
    label->setObjectName(Name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setMinimumWidth(60);
    return label;
}

QLineEdit* EntryBox(const QString& Name, const QString& ToolTip)
{
    auto* box = new QLineEdit;
    box->setObjectName(Name);
    // Three characters hold the largest accepted port (255) and address (247).
    box->setMaxLength(3);
    box->setToolTip(ToolTip);
    box->setMaximumWidth(60);
    return box;
}

QComboBox* DropDownList(const QString& Name, const QString& ToolTip)
{
    auto* list = new QComboBox;
    list->setObjectName(Name);
    list->setToolTip(ToolTip);
    return list;
}

QPushButton* Button(const QString& Name, const QString& Caption, const QString& ToolTip)
{
    auto* button = new QPushButton(Caption);
    button->setObjectName(Name);
    button->setToolTip(ToolTip);
    // Neither auto-default nor default, so Enter pressed in a box triggers none of the buttons.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// The customize hint with only the title and close hints leaves out the minimise and maximise
// buttons.
FormComms::FormComms(ConnectionSession& Session, ClassHalvo& Halvo, ClassMyHtmlHelp* Help, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , Session(Session)
    , State(Session.State())
    , Halvo(Halvo)
    , HelpFile(Help)
{
    setObjectName(QStringLiteral("FormComms"));
    setWindowTitle(QStringLiteral("Communications Setup"));
    setModal(true);

    LabelAddress = CaptionLabel(QStringLiteral("LabelAddress"), QStringLiteral("Modbus Address:"));
    TextModbusAddress = EntryBox(QStringLiteral("TextModbusAddress"), QStringLiteral("Modbus Address of HVR410-010"));
    LabelPort = CaptionLabel(QStringLiteral("LabelPort"), QStringLiteral("Port:"));
    TextPort = EntryBox(QStringLiteral("TextPort"), QStringLiteral("The serial communications port"));
    LabelPortPath = new QLabel;
    LabelPortPath->setObjectName(QStringLiteral("LabelPortPath"));
    // The width fixed here is the room TextFit elides the path into in ShowPortPath.
    LabelPortPath->setFixedWidth(LabelPortPath->fontMetrics().averageCharWidth() * PortPathChars);
    LabelBaud = CaptionLabel(QStringLiteral("LabelBaud"), QStringLiteral("Baud Rate:"));
    ComboBaudRate = DropDownList(QStringLiteral("ComboBaudRate"), QStringLiteral("Baud rate"));
    LabelParityStop = CaptionLabel(QStringLiteral("LabelParityStop"), QStringLiteral("Parity/Stop Bits:"));
    ComboParityStopBits = DropDownList(QStringLiteral("ComboParityStopBits"), QStringLiteral("Parity & Stop Bits"));
    CommandOK = Button(QStringLiteral("CommandOK"), QStringLiteral("&OK"), QStringLiteral("Accept current settings & close"));
    CommandSearch = Button(QStringLiteral("CommandSearch"), QStringLiteral("&Search..."),
                           QStringLiteral("Searches for Modbus devices"));
    CommandCancel = Button(QStringLiteral("CommandCancel"), QStringLiteral("&Cancel"),
                           QStringLiteral("Discard any changes and close"));
    FrameErrors = new QGroupBox(QStringLiteral("Statistics"));
    FrameErrors->setObjectName(QStringLiteral("FrameErrors"));
    LabelTimeouts[0] = CaptionLabel(QStringLiteral("LabelTimeouts0"), QStringLiteral("Timeouts:"));
    LabelTimeouts[1] = CountLabel(QStringLiteral("LabelTimeouts1"));
    LabelCrcErrors[0] = CaptionLabel(QStringLiteral("LabelCrcErrors0"), QStringLiteral("CRC Errors:"));
    LabelCrcErrors[1] = CountLabel(QStringLiteral("LabelCrcErrors1"));
    CommandReset = Button(QStringLiteral("CommandReset"), QStringLiteral("&Reset"),
                          QStringLiteral("Reset statistical counts"));
    CommandHelp = Button(QStringLiteral("CommandHelp"), QStringLiteral("&Help"), QStringLiteral("Displays help file"));

    auto* fields = new QGridLayout;
    fields->addWidget(LabelAddress, 0, 0);
    fields->addWidget(TextModbusAddress, 0, 1);
    fields->addWidget(LabelPort, 1, 0);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(TextPort);
    portRow->addWidget(LabelPortPath, 1);
    fields->addLayout(portRow, 1, 1);
    fields->addWidget(LabelBaud, 2, 0);
    fields->addWidget(ComboBaudRate, 2, 1);
    fields->addWidget(LabelParityStop, 3, 0);
    fields->addWidget(ComboParityStopBits, 3, 1);
    // The stretch row below the fields keeps them at the top when the button column is taller.
    fields->setRowStretch(4, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {CommandOK, CommandSearch, CommandCancel, CommandHelp})
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* statistics = new QGridLayout(FrameErrors);
    statistics->addWidget(LabelTimeouts[0], 0, 0);
    statistics->addWidget(LabelTimeouts[1], 0, 1);
    statistics->addWidget(LabelCrcErrors[0], 1, 0);
    statistics->addWidget(LabelCrcErrors[1], 1, 1);
    statistics->addWidget(CommandReset, 0, 2, 2, 1, Qt::AlignVCenter);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FrameErrors);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(TextModbusAddress, TextPort);
    setTabOrder(TextPort, ComboBaudRate);
    setTabOrder(ComboBaudRate, ComboParityStopBits);
    setTabOrder(ComboParityStopBits, CommandOK);
    setTabOrder(CommandOK, CommandSearch);
    setTabOrder(CommandSearch, CommandCancel);
    setTabOrder(CommandCancel, CommandReset);
    setTabOrder(CommandReset, CommandHelp);

    // Registers each box's range check with the FocusValidator, which ValidateFields and the
    // buttons' ValidateFocused calls run.
    Validator = new FocusValidator(this);
    Validator->Watch(TextPort, [this](QLineEdit* Box) { return TextPort_Validate(Box); });
    Validator->Watch(TextModbusAddress, [this](QLineEdit* Box) { return TextModbusAddress_Validate(Box); });
    // Every edit of the port box resolves and shows its device path anew.
    connect(TextPort, &QLineEdit::textChanged, this, &FormComms::ShowPortPath);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(StatisticsInterval);
    connect(Timer1, &QTimer::timeout, this, &FormComms::Timer1_Timer);

    connect(CommandOK, &QPushButton::clicked, this, &FormComms::CommandOK_Click);
    connect(CommandSearch, &QPushButton::clicked, this, &FormComms::CommandSearch_Click);
    connect(CommandCancel, &QPushButton::clicked, this, &FormComms::CommandCancel_Click);
    connect(CommandReset, &QPushButton::clicked, this, &FormComms::CommandReset_Click);
    connect(CommandHelp, &QPushButton::clicked, this, &FormComms::CommandHelp_Click);
}

void FormComms::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Only a show the program asks for reloads the fields; a spontaneous one from the window
    // system keeps the user's edits.
    if (!Event->spontaneous())
        Form_Load();
}

void FormComms::hideEvent(QHideEvent* Event)
{
    // Stops the counter refresh however the dialog is hidden, by OK, Cancel or the close button.
    Timer1->stop();
    QDialog::hideEvent(Event);
}

// Neither OK nor Cancel is the dialog's default or cancel button.
void FormComms::keyPressEvent(QKeyEvent* Event)
{
    // Swallowing Escape keeps QDialog from calling reject without the focused box's check;
    // cancelling goes through CommandCancel_Click.
    if (Event->matches(QKeySequence::Cancel)) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void FormComms::Form_Load()
{
    // Clears an earlier acceptance, so a dialog cancelled this time hands back no settings.
    Accepted.reset();
    // The lists are rebuilt at each show from the model's current limits for these parameters.
    FillList(ComboBaudRate, UnitParams::ParamBaudRate, DeviceSearch::LastBaudIndex);
    FillList(ComboParityStopBits, UnitParams::ParamParityStopBits, DeviceSearch::LastParityStopIndex);
    TextPort->setText(QString::number(State.CommPort));
    TextModbusAddress->setText(QString::number(State.ModbusAddress));
    SelectListIndex(ComboBaudRate, State.BaudRate);
    SelectListIndex(ComboParityStopBits, State.ParityStop);
    // The counts show 0 until the first timer tick copies the state's values a second later.
    LabelTimeouts[1]->setText(QStringLiteral("0"));
    LabelCrcErrors[1]->setText(QStringLiteral("0"));
    Timer1->start();
    // While the control is open the settings cannot change, so the focus goes to Cancel; otherwise
    // it goes to the address box.
    const bool open = Session.Control().IsOpen();
    EnableDisableCommSettings(open);
    (open ? CommandCancel : static_cast<QWidget*>(TextModbusAddress))->setFocus(Qt::OtherFocusReason);
}

// Each entry carries the index it stands for: the list need not start at 0.
void FormComms::FillList(QComboBox* List, int Param, int LastIndex)
{
    List->clear();
    // Clamps the model's range to 0..LastIndex: a parameter with min -1 and max 9 and LastIndex 4
    // gives entries 0 to 4, each showing its looked-up text.
    const int first = std::max(Halvo.ParamMin(Param), 0);
    const int last = std::min(Halvo.ParamMax(Param), LastIndex);
    for (int v = first; v <= last; ++v)
        List->addItem(Halvo.ParamLookUp(Halvo.ParamUnits(Param), v), v);
}

int FormComms::ListIndex(const QComboBox* List, int Fallback)
{
    const QVariant index = List->currentData();
    // An empty list or no selection has no data, and the caller's fallback, the state's own index,
    // is returned.
    return index.isValid() ? index.toInt() : Fallback;
}

void FormComms::SelectListIndex(QComboBox* List, int Index)
{
    // An index with no entry makes findData return -1, which clears the selection, so ListIndex
    // then falls back to the state.
    List->setCurrentIndex(List->findData(Index));
}

int FormComms::SelectedBaudIndex() const
{
    return ListIndex(ComboBaudRate, State.BaudRate);
}

int FormComms::SelectedParityStopIndex() const
{
    return ListIndex(ComboParityStopBits, State.ParityStop);
}

void FormComms::SelectBaudIndex(int Index)
{
    SelectListIndex(ComboBaudRate, Index);
}

void FormComms::SelectParityStopIndex(int Index)
{
    SelectListIndex(ComboParityStopBits, Index);
}

int FormComms::TypedCommPort() const
{
    bool ok = false;
    const int port = TextPort->text().trimmed().toInt(&ok);
    // Text that does not parse falls back to the state's port, so the search is always handed a
    // port number.
    return ok ? port : State.CommPort;
}

void FormComms::EnableDisableCommSettings(const bool& CommStatus)
{
    // CommStatus true, the control open, disables the settings, OK and Search; Cancel, Reset and
    // Help stay usable.
    for (QWidget* control : std::initializer_list<QWidget*>{TextPort, ComboBaudRate, ComboParityStopBits,
                                                            TextModbusAddress, CommandOK, CommandSearch})
        control->setEnabled(!CommStatus);
}

void FormComms::ShowPortPath()
{
    bool ok = false;
    const int port = TextPort->text().trimmed().toInt(&ok);
    // Only a parsed number is resolved; anything else, or a port with no device, shows (no device)
    // with an empty tool tip.
    const QString path = ok ? PortResolver::DevicePath(port) : QString();
    LabelPortPath->setText(path.isEmpty() ? QStringLiteral("(no device)") : TextFit::ElidedToFit(LabelPortPath, path));
    LabelPortPath->setToolTip(path);
}

bool FormComms::TextPort_Validate(QLineEdit* Box)
{
    // Port numbers 1 to 255, the range the connection state allows.
    return TextBoxFunctions::ValidateTextBoxValue(Box, QStringLiteral("Port Number"), 1, 255, true);
}

bool FormComms::TextModbusAddress_Validate(QLineEdit* Box)
{
    // Addresses 1 to 247, the Modbus slave address range.
    return TextBoxFunctions::ValidateTextBoxValue(Box, QStringLiteral("Modbus Address"), 1, 247, true);
}

// An access key clicks without the focus leaving the field, and a click into
// the dialog while it is not the active window (as after a message box) moves
// the focus to the button without it. Both fields are checked, the focused one
// first, so a refusal never moves the focus out of a field that refuses too.
bool FormComms::ValidateFields()
{
    return Validator->ValidateFocused() && Validator->Validate(TextModbusAddress) && Validator->Validate(TextPort);
}

void FormComms::CommandOK_Click()
{
    if (!ValidateFields())
        return;
    // Both boxes have just passed their checks, so the plain toInt calls read validated numbers;
    // the list indexes fall back to the state's.
    Accepted = LineSettings{TextPort->text().toInt(), TextModbusAddress->text().toInt(), SelectedBaudIndex(),
                            SelectedParityStopIndex()};
    accept();
}

void FormComms::CommandCancel_Click()
{
    // Cancel checks only the focused box, so a bad entry in the other one never blocks discarding
    // the changes.
    if (!Validator->ValidateFocused())
        return;
    reject();
}

void FormComms::reject()
{
    // Puts back what a search may have put into the control.
    Session.ApplyStateCommProperties();
    QDialog::reject();
}

void FormComms::CommandSearch_Click()
{
    // The search reads the port box: it must hold a valid number.
    if (!Validator->ValidateFocused())
        return;
    // exec runs the search modally; Search_Finished, connected once, then copies any chosen result
    // into the boxes and lists.
    PrepareSearch().exec();
}

FormSearch& FormComms::PrepareSearch()
{
    // Created once as a child of this dialog, so it is reused between searches and the finished
    // connection is made only once.
    if (!Search) {
        Search = new FormSearch(Session, HelpFile, this);
        connect(Search, &QDialog::finished, this, &FormComms::Search_Finished);
    }
    // The dialog's current choices, not yet accepted.
    Search->SetStartSettings(TypedCommPort(), SelectedBaudIndex(), SelectedParityStopIndex());
    return *Search;
}

void FormComms::Search_Finished()
{
    // With no choice handed back the fields stay as they were; a choice sets address, baud and
    // parity/stop but never the port.
    const std::optional<FormSearch::Choice> chosen = Search->ChosenSettings();
    if (!chosen)
        return;
    TextModbusAddress->setText(QString::number(chosen->Address));
    SelectBaudIndex(chosen->BaudIndex);
    SelectParityStopIndex(chosen->ParityStopIndex);
}

void FormComms::CommandReset_Click()
{
    if (!Validator->ValidateFocused())
        return;
    // The counts live in the shared state, so zeroing them here resets them for every user of that
    // state; the labels follow at the next tick.
    State.TimeoutCount = 0;
    State.CrcErrorCount = 0;
}

void FormComms::CommandHelp_Click()
{
    if (!Validator->ValidateFocused())
        return;
    // Without a help object the button does nothing.
    if (HelpFile)
        HelpFile->HHDisplayTopicID(this, HelpContext);
}

void FormComms::Timer1_Timer()
{
    // Copies the shared state's current counts into the labels once per timer tick.
    LabelTimeouts[1]->setText(QString::number(State.TimeoutCount));
    LabelCrcErrors[1]->setText(QString::number(State.CrcErrorCount));
}
