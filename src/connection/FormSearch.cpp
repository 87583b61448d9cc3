/*
 * Runs the device-search window: it collects an address range and a vary-settings flag and gives
 * them to a DeviceSearch engine through the CurrentRange callback. The engine's signals drive the
 * controls. SearchStarted clears the results and swaps Start for Stop, ProbeSent shows the address
 * and settings being tried, DeviceFound adds a row, and SearchEnded restores the buttons and ends
 * the busy state. SetStartSettings must be called before showing, because Form_Load passes those
 * values to the engine; on close, Form_Unload keeps the selected row as Chosen.
 */
#include "FormSearch.h"

#include "BusyGuard.h"
#include "ClassMyHtmlHelp.h"
#include "CommSettings.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "DecimalText.h"
#include "FocusValidator.h"
#include "Global.h"
#include "MessageBoxService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These are the column positions in ListViewResults. The Baud and ParityStop cells also hold their
// list index under TagRole, which Form_Unload reads back instead of parsing the shown text.
enum Column { ColumnAddress = 0, ColumnBaud = 1, ColumnParityStop = 2 };
constexpr int TagRole = Qt::UserRole;

// Not auto-default, so a button that takes the focus does not become the default button that Enter
// presses.
QPushButton* Button(const QString& Name, const QString& Caption, const QString& ToolTip)
{
    auto* button = new QPushButton(Caption);
    button->setObjectName(Name);
    button->setToolTip(ToolTip);
    button->setAutoDefault(false);
    return button;
}

QLabel* StatusLabel(const QString& Name)
{
    auto* label = new QLabel;
    label->setObjectName(Name);
    return label;
}

} // namespace

FormSearch::FormSearch(ConnectionSession& Session, ClassMyHtmlHelp* Help, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , HelpFile(Help)
{
    setObjectName(QStringLiteral("FormSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Address Range"));
    OptionAddressRange[0] = new QRadioButton(QStringLiteral("&All (1-247)"));
    OptionAddressRange[1] = new QRadioButton(QStringLiteral("&From"));
    const QString boxTips[2] = {QStringLiteral("Start search address"), QStringLiteral("Stop search address")};
    for (int i = 0; i < 2; ++i) {
        OptionAddressRange[i]->setObjectName(QStringLiteral("OptionAddressRange%1").arg(i));
        connect(OptionAddressRange[i], &QRadioButton::clicked, this, [this, i] { OptionAddressRange_Click(i); });
        TextAddressRange[i] = new QLineEdit;
        TextAddressRange[i]->setObjectName(QStringLiteral("TextAddressRange%1").arg(i));
        TextAddressRange[i]->setMaxLength(3);
        TextAddressRange[i]->setMaximumWidth(50);
        TextAddressRange[i]->setToolTip(boxTips[i]);
    }
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(OptionAddressRange[0], 0, 0, 1, 4);
    frameLayout->addWidget(OptionAddressRange[1], 1, 0);
    frameLayout->addWidget(TextAddressRange[0], 1, 1);
    frameLayout->addWidget(new QLabel(QStringLiteral("To")), 1, 2);
    frameLayout->addWidget(TextAddressRange[1], 1, 3);

    CheckVaryCommSettings = new QCheckBox(QStringLiteral("&Vary Comm Settings"));
    CheckVaryCommSettings->setObjectName(QStringLiteral("CheckVaryCommSettings"));
    CheckVaryCommSettings->setToolTip(
        QStringLiteral("Search routine iterates through all possible baud, parity, & stop bit selections"));

    CommandStart = Button(QStringLiteral("CommandStart"), QStringLiteral("&Start"), QStringLiteral("Start Searching"));
    CommandStop = Button(QStringLiteral("CommandStop"), QStringLiteral("S&top"), QStringLiteral("Stop Searching"));
    CommandClose = Button(QStringLiteral("CommandClose"), QStringLiteral("&Close"), QStringLiteral("Close this window"));
    CommandHelp = Button(QStringLiteral("CommandHelp"), QStringLiteral("&Help"), QStringLiteral("Displays help file"));

    ListViewResults = new QTreeWidget;
    ListViewResults->setObjectName(QStringLiteral("ListViewResults"));
    ListViewResults->setHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Baud"), QStringLiteral("ParityStopBits")});
    ListViewResults->setRootIsDecorated(false);
    ListViewResults->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewResults->setAllColumnsShowFocus(true);
    ListViewResults->header()->setSectionResizeMode(QHeaderView::Stretch);

    CheckUseSelectedCommSettings = new QCheckBox(QStringLiteral("&Use Selected Comm Settings"));
    CheckUseSelectedCommSettings->setObjectName(QStringLiteral("CheckUseSelectedCommSettings"));
    CheckUseSelectedCommSettings->setToolTip(
        QStringLiteral("Changes software comm settings to the selected value in the Results table"));

    LabelSearchStatus = StatusLabel(QStringLiteral("LabelSearchStatus"));
    LabelCommStatus = StatusLabel(QStringLiteral("LabelCommStatus"));
    LabelDevicesFound = StatusLabel(QStringLiteral("LabelDevicesFound"));

    auto* left = new QVBoxLayout;
    left->addWidget(frame);
    left->addWidget(CheckVaryCommSettings);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {CommandStart, CommandStop, CommandClose, CommandHelp})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(LabelSearchStatus);
    status->addWidget(LabelCommStatus);
    status->addStretch(1);
    status->addWidget(LabelDevicesFound);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Results:")));
    layout->addWidget(ListViewResults, 1);
    layout->addWidget(CheckUseSelectedCommSettings);
    layout->addLayout(status);
    resize(420, 420);

    // Both address boxes go to the FocusValidator with TextAddressRange_Validate as their check.
    // Start, Close and Help ask it to check the focused box before acting.
    Validator = new FocusValidator(this);
    for (QLineEdit* box : TextAddressRange)
        Validator->Watch(box, [this](QLineEdit* Box) { return TextAddressRange_Validate(Box); });

    Busy = new BusyGuard(this, BusyGuard::Pointer::Busy);
    // The engine gets a callback rather than a range, so each call yields the window's choices at
    // that moment.
    Engine = new DeviceSearch(Session, [this] { return CurrentRange(); }, this);
    // Answers reported by the session's controller go to the engine, not to the window. The window
    // adds rows only when the engine emits DeviceFound.
    connect(&Session.Controller(), &ConnectionController::FoundDevice, Engine, &DeviceSearch::FoundDevice);
    connect(Engine, &DeviceSearch::SearchStarted, this, &FormSearch::Search_Started);
    connect(Engine, &DeviceSearch::ProbeSent, this, &FormSearch::Search_ProbeSent);
    connect(Engine, &DeviceSearch::DeviceFound, this, &FormSearch::Search_DeviceFound);
    connect(Engine, &DeviceSearch::SearchEnded, this, &FormSearch::Search_Ended);
    connect(Engine, &DeviceSearch::Warning, this, [](const RuleMessage& Message) { Global::ShowMessageBox(Message); });

    connect(CommandStart, &QPushButton::clicked, this, &FormSearch::CommandStart_Click);
    connect(CommandStop, &QPushButton::clicked, this, &FormSearch::CommandStop_Click);
    connect(CommandClose, &QPushButton::clicked, this, &FormSearch::CommandClose_Click);
    connect(CommandHelp, &QPushButton::clicked, this, &FormSearch::CommandHelp_Click);
    // Both a click and a selection change enable and tick "Use Selected Comm Settings", so a row
    // picked with the mouse or the keyboard counts alike.
    connect(ListViewResults, &QTreeWidget::itemClicked, this, &FormSearch::ListViewResults_Click);
    connect(ListViewResults, &QTreeWidget::itemSelectionChanged, this, &FormSearch::ListViewResults_Click);
}

FormSearch::~FormSearch() = default;

void FormSearch::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Loads only on a show the program requested, not a spontaneous one from the window system, so
    // the window reappearing does not wipe the results.
    if (!Event->spontaneous())
        Form_Load();
}

// Close is not the dialog's cancel button.
void FormSearch::keyPressEvent(QKeyEvent* Event)
{
    // Accepting Esc here stops QDialog's default handling, which would call reject and close the
    // window.
    if (Event->matches(QKeySequence::Cancel)) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// The values are only stored here; they take effect at the next Form_Load.
void FormSearch::SetStartSettings(int CommPort, int BaudIndex, int ParityStopIndex)
{
    StartPort = CommPort;
    StartBaudIndex = BaudIndex;
    StartParityStopIndex = ParityStopIndex;
}

void FormSearch::Form_Load()
{
    // Cleared on every load, so a row chosen during an earlier showing is not returned if this
    // showing closes without a choice.
    Chosen.reset();
    TextAddressRange[0]->setText(QString::number(MinAddress));
    TextAddressRange[1]->setText(QString::number(MaxAddress));
    AcceptedRange[0] = MinAddress;
    AcceptedRange[1] = MaxAddress;
    CheckVaryCommSettings->setChecked(false);
    ListViewResults->clear();
    CheckUseSelectedCommSettings->setChecked(false);
    LabelDevicesFound->setText(QStringLiteral("Devices Found: 0"));

    // setChecked does not emit clicked, so the handler is called directly to disable both boxes
    // for the All choice.
    OptionAddressRange[0]->setChecked(true);
    OptionAddressRange_Click(0);
    CommandStart->setEnabled(true);
    CommandStop->setEnabled(false);
    CheckUseSelectedCommSettings->setEnabled(false);
    LabelSearchStatus->hide();
    LabelCommStatus->hide();
    CommandStart->setFocus(Qt::OtherFocusReason);

    // The engine starts from the port and line settings given by SetStartSettings.
    Engine->Load(StartPort, StartBaudIndex, StartParityStopIndex);
}

void FormSearch::Form_Unload()
{
    // The checkbox must be both enabled and ticked. Search_Started unticks and disables it, so
    // only a row selected after the latest start can be handed back.
    if (!CheckUseSelectedCommSettings->isEnabled() || !CheckUseSelectedCommSettings->isChecked())
        return;
    const QList<QTreeWidgetItem*> selected = ListViewResults->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* row = selected.first();
    // The address is read back from the shown text, while baud and parity/stop come from the
    // indices stored under TagRole.
    Chosen = Choice{row->text(ColumnAddress).toInt(), row->data(ColumnBaud, TagRole).toInt(),
                    row->data(ColumnParityStop, TagRole).toInt()};
}

// The bounds are checked on the exact decimal before rounding. For example, "2.5" is in range and
// rounds half-even to 2, and "247.4" rounds to 247. "0.6" is refused even though it would round to
// 1, and "247.5" is refused as above 247. A value ToInteger cannot convert also yields nothing.
std::optional<int> FormSearch::AddressOf(const QString& Text)
{
    const auto value = DecimalText::Parse(Text);
    if (!value || value->Compare(*DecimalText::Parse(QString::number(MinAddress))) < 0
        || value->Compare(*DecimalText::Parse(QString::number(MaxAddress))) > 0)
        return std::nullopt;
    const auto whole = value->RoundedHalfEven(0).ToInteger();
    if (!whole)
        return std::nullopt;
    return static_cast<int>(*whole);
}

// A box still being typed into may hold no address yet: its last value stands.
int FormSearch::RangeValue(int Index) const
{
    // A box whose text is not a valid address gives the last value accepted for it.
    return AddressOf(TextAddressRange[Index]->text()).value_or(AcceptedRange[Index]);
}

DeviceSearch::Range FormSearch::CurrentRange() const
{
    DeviceSearch::Range range;
    // With All selected, the boxes are not read and From and To keep the Range type's own
    // defaults.
    if (!OptionAddressRange[0]->isChecked()) {
        range.From = RangeValue(0);
        range.To = RangeValue(1);
    }
    range.Vary = CheckVaryCommSettings->isChecked();
    return range;
}

// Checks a box in two steps: the text must be an address, then From must not exceed To. The other
// box is read through RangeValue, so a half-typed partner counts at its last accepted value. For
// example, typing 50 into From while To last held 40 refuses with the order message and leaves
// AcceptedRange[0] as it was.
bool FormSearch::TextAddressRange_Validate(QLineEdit* Box)
{
    const auto value = AddressOf(Box->text());
    if (!value) {
        Global::ShowMessageBox(QStringLiteral("Please enter a numeric value from 1 to 247."),
                               MsgBox::OkOnly | MsgBox::Exclamation, QStringLiteral("Invalid Range"));
        return false;
    }
    const int index = Box == TextAddressRange[0] ? 0 : 1;
    const int other = RangeValue(1 - index);
    const int from = index == 0 ? *value : other;
    const int to = index == 0 ? other : *value;
    if (from > to) {
        Global::ShowMessageBox(QStringLiteral("The From Address Range must be less than or equal to the To Range."),
                               MsgBox::OkOnly | MsgBox::Exclamation);
        return false;
    }
    // Only a value that passed both checks becomes the box's fallback.
    AcceptedRange[index] = *value;
    return true;
}

void FormSearch::OptionAddressRange_Click(int Index)
{
    // The boxes are enabled only for the From choice (index 1).
    for (QLineEdit* box : TextAddressRange)
        box->setEnabled(Index == 1);
}

void FormSearch::CommandStart_Click()
{
    // An access key clicks without the focus leaving the box.
    if (!Validator->ValidateFocused() || Engine->IsSearching())
        return;
    // Start only asks the engine to begin; the controls change when the engine emits
    // SearchStarted.
    Engine->Start();
}

void FormSearch::Search_Started()
{
    // Begin here pairs with End in Search_Ended, so the busy state spans the whole run.
    Busy->Begin();
    CommandStart->setEnabled(false);
    CommandStop->setEnabled(true);
    // The earlier results are about to be cleared, so the choice of a row is withdrawn as well.
    CheckUseSelectedCommSettings->setChecked(false);
    CheckUseSelectedCommSettings->setEnabled(false);
    ListViewResults->clear();
    LabelDevicesFound->setText(QStringLiteral("Devices Found: 0"));
}

void FormSearch::CommandStop_Click()
{
    // The buttons switch back only when the engine emits SearchEnded, not here.
    Engine->Stop();
}

void FormSearch::CommandClose_Click()
{
    // Close is refused while the focused box holds an invalid value, the same as Start and Help.
    if (!Validator->ValidateFocused())
        return;
    reject();
}

void FormSearch::reject()
{
    // Stop comes first so that a held close can complete. HoldClose defers the close while Busy is
    // set, and Form_Unload runs only on the pass that actually closes, so Chosen is set before
    // exec returns.
    Engine->Stop();
    // Goes once the probe in flight has ended the search.
    if (Busy->HoldClose())
        return;
    Form_Unload();
    QDialog::reject();
}

void FormSearch::CommandHelp_Click()
{
    if (!Validator->ValidateFocused())
        return;
    // With no help object, Help does nothing after validating.
    if (HelpFile)
        HelpFile->HHDisplayTopicID(this, HelpContext);
}

void FormSearch::ListViewResults_Click()
{
    const QList<QTreeWidgetItem*> selected = ListViewResults->selectedItems();
    // A row without an address text does not enable the choice.
    if (ListViewResults->topLevelItemCount() == 0 || selected.isEmpty()
        || selected.first()->text(ColumnAddress).isEmpty())
        return;
    CheckUseSelectedCommSettings->setEnabled(true);
    CheckUseSelectedCommSettings->setChecked(true);
}

void FormSearch::Search_ProbeSent(int Address, int BaudIndex, int ParityStopIndex)
{
    LabelSearchStatus->setText(QStringLiteral("Searching %1").arg(Address));
    LabelSearchStatus->show();
    LabelCommStatus->setText(CommSettings::BaudRateString(BaudIndex) + QLatin1Char(',')
                             + CommSettings::ParityStopString(ParityStopIndex));
    LabelCommStatus->show();
}

void FormSearch::Search_DeviceFound(int Address, int BaudIndex, int ParityStopIndex, int Count)
{
    // Count comes from the engine, not from the number of rows in the list.
    LabelDevicesFound->setText(QStringLiteral("Devices Found: %1").arg(Count));
    auto* row = new QTreeWidgetItem(ListViewResults);
    row->setData(ColumnAddress, TagRole, QStringLiteral("Key%1").arg(Count));
    row->setText(ColumnAddress, QString::number(Address));
    row->setText(ColumnBaud, CommSettings::BaudRateString(BaudIndex));
    row->setData(ColumnBaud, TagRole, BaudIndex);
    row->setText(ColumnParityStop, CommSettings::ParityStopString(ParityStopIndex));
    row->setData(ColumnParityStop, TagRole, ParityStopIndex);
}

void FormSearch::Search_Ended()
{
    // End comes last, after the controls are reset; a close held meanwhile waits for it.
    CommandStop->setEnabled(false);
    CommandStart->setEnabled(true);
    LabelSearchStatus->hide();
    Busy->End();
}
