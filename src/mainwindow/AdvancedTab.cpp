/*
 * Shows the model's parameters in a four-column list and lets the user edit their values in place.
 * Fill builds the rows of the All or Changed view with empty Value cells. Refresh, called after
 * each fill and from outside, writes the model's formatted values into those cells and closes any
 * open editor once another parameter has reached the top row. A double-click on a Value cell opens
 * a dialog for voltage parameters, a drop-down when the units give named choices, and a text box
 * otherwise. Each commit goes through the model, and the cells it reports are written back.
 */
#include "AdvancedTab.h"

#include "ClassHalvo.h"
#include "FormEdit.h"
#include "Global.h"
#include "InPlaceEditors.h"
#include "UnitParams.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// These are the design widths of the Tag, Name, Value and Preset columns; the constructor divides
// each by UnitParams::TwipsPerPixel to get pixels.
constexpr int ColumnWidths[] = {540, 2370, 1124, 1440}; // twips
// Each row's Tag cell keeps its parameter number under this role, and RowTag reads it back.
constexpr int TagRole = Qt::UserRole;
// Drop-downs are short lists; a presets row with far-apart limits cannot make one huge.
constexpr int MostChoices = 64;

} // namespace

AdvancedTab::AdvancedTab(ClassHalvo& Model, InPlaceEditors& SharedEditors, QWidget* Parent)
    : QWidget(Parent)
    , Halvo(Model)
    , Editors(SharedEditors)
{
    setObjectName(QStringLiteral("AdvancedTab"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Value"),
                                QStringLiteral("Preset")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    // Our own header handler sorts; Qt's would re-sort on every value change.
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    for (int column = 0; column < 4; ++column)
        ListView1->setColumnWidth(column, ColumnWidths[column] / UnitParams::TwipsPerPixel);

    OptionViewParameters[0] = new QRadioButton(QStringLiteral("All"), this);
    OptionViewParameters[0]->setObjectName(QStringLiteral("OptionViewParameters0"));
    OptionViewParameters[0]->setToolTip(QStringLiteral("Display All Parameters"));
    OptionViewParameters[1] = new QRadioButton(QStringLiteral("Changed"), this);
    OptionViewParameters[1]->setObjectName(QStringLiteral("OptionViewParameters1"));
    OptionViewParameters[1]->setToolTip(QStringLiteral("Display only parameters changed from factory presets"));
    CommandRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    CommandRefresh->setObjectName(QStringLiteral("CommandRefresh"));
    CommandRefresh->setToolTip(QStringLiteral("Refresh the Parameters Changed display"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1, 0, 0, 1, 3);
    layout->addWidget(OptionViewParameters[0], 1, 0);
    layout->addWidget(OptionViewParameters[1], 2, 0);
    layout->addWidget(CommandRefresh, 1, 1, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(0, 1);

    // Each button passes its own index, so clicking an already checked option still refills the
    // list.
    for (int index = 0; index < 2; ++index) {
        connect(OptionViewParameters[index], &QRadioButton::clicked, this,
                [this, index] { OptionViewParameters_Click(index); });
    }
    // Refilling the shown view lets parameters that moved away from or back to their preset since
    // the last fill enter or leave the Changed list.
    connect(CommandRefresh, &QPushButton::clicked, this, [this] { OptionViewParameters_Click(SelectedView()); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &AdvancedTab::ListView1_ColumnClick);
    // A double-click outside the Value column does nothing; the row's stored number, not its
    // position, picks the parameter.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Row, int Column) {
        if (Row && Column == ColumnValue)
            ListView1_DblClick(RowTag(Row), Row);
    });
    // This fill leaves the Value cells empty until the first Refresh.
    Fill(0);
}

// RefreshValues is true when the top visible row now holds another parameter, meaning the list
// scrolled or was refilled since the last check.
void AdvancedTab::Refresh()
{
    if (RefreshValues())
        Editors.CloseEditors();
}

bool AdvancedTab::LeaveEditors()
{
    return Editors.LeaveEditors();
}

// The refill comes first, so Refresh formats values into the new rows and compares their top row
// with the one seen before.
void AdvancedTab::OptionViewParameters_Click(int Index)
{
    Fill(Index);
    Refresh();
}

void AdvancedTab::ListView1_DblClick(int Tag, QTreeWidgetItem* Row)
{
    if (Halvo.ParamReadOnly(Tag))
        return;
    const QString cellText = Row->text(ColumnValue);
    if (FormEdit::IsVoltageParameter(Tag)) {
        // The callback returns whether the value was written and shows the result's message when
        // it was not.
        FormEdit::EditValue(window(), Halvo, Tag, cellText, [this](int ParamTag, const QString& Text) {
            const ValueCommitRules::CommitResult result = CommitValue(ParamTag, Text);
            if (!result.Written)
                Global::ShowMessageBox(result.Message);
            return result.Written;
        });
        return;
    }
    const QRect cell = ValueCellRect(Row, window());
    // The current top row is recorded first, so the Refresh that follows closes the new editor
    // only if the list scrolls.
    NoteFirstVisibleRow();
    const int units = Halvo.ParamUnits(Tag);
    if (!UnitParams::IsUnitDropDownCode(units)) {
        const InPlaceEditors::Text1Hooks hooks{
            [this](int ParamTag, const QString& Text) { return CommitValue(ParamTag, Text); }, [this] { Refresh(); }};
        // The box is one pixel shorter than the cell at the bottom; its hooks commit through
        // CommitValue and then refresh.
        Editors.OpenText1(Tag, cell.adjusted(0, 0, 0, -1), cellText, hooks, QString(), ListView1);
        return;
    }
    QVector<InPlaceEditors::Choice> choices;
    // There is one choice per integer from the minimum up, at most MostChoices of them: limits 0
    // and 1000 offer 0 to 63. The counter is 64-bit, so a maximum at the top of the 32-bit range
    // ends the loop instead of wrapping it.
    for (qint64 value = Halvo.ParamMin(Tag); value <= Halvo.ParamMax(Tag) && choices.size() < MostChoices; ++value)
        choices.append({Halvo.ParamLookUp(units, static_cast<qint32>(value)), static_cast<qint32>(value)});
    Editors.OpenCombo1(Tag, cell, choices, Halvo.ParamValue(Tag),
                       [this](int ParamTag, qint32 Value) { Combo1_Commit(ParamTag, Value); }, ListView1);
}

ValueCommitRules::CommitResult AdvancedTab::CommitValue(int Tag, const QString& Text)
{
    const ValueCommitRules::CommitResult result = ValueCommitRules(Halvo).ValidateAndWriteTextBoxVal(Tag, Text);
    // The result may list several cells; a parameter with no row in the current view is skipped,
    // because SetValueCell finds no row for it.
    for (const ValueCommitRules::CellUpdate& cell : result.Cells)
        SetValueCell(cell.Tag, cell.Text);
    return result;
}

void AdvancedTab::Combo1_Commit(int Tag, qint32 Value)
{
    Halvo.SetParamValue(Tag, Value);
    // The model's own value: the write is ignored when it cannot be sent.
    SetValueCell(Tag, Halvo.FormatRaw(Halvo.ParamValue(Tag), Tag));
}

int AdvancedTab::SelectedView() const
{
    // Any state other than All being checked counts as the Changed view (1).
    return OptionViewParameters[0]->isChecked() ? 0 : 1;
}

void AdvancedTab::Fill(int Index)
{
    // The Refresh button is enabled only in the Changed view, and any nonzero Index checks the
    // Changed option.
    CommandRefresh->setEnabled(Index != 0);
    OptionViewParameters[Index == 0 ? 0 : 1]->setChecked(true);
    ListView1->clear();
    // Numbers run from 1 to ParamCount() - 1, so parameter 0 is never listed. The Changed view
    // keeps writable parameters whose value differs from the preset at this moment.
    for (int tag = 1; tag < Halvo.ParamCount(); ++tag) {
        if (Index == 0 || (Halvo.ParamValue(tag) != Halvo.ParamPreset(tag) && !Halvo.ParamReadOnly(tag)))
            AddParamListItem(tag);
    }
    // A sorted list stays sorted, also when refilled.
    if (LastSortColumn != 0)
        ApplySort();
}

void AdvancedTab::AddParamListItem(int Tag)
{
    auto* row = new QTreeWidgetItem(ListView1);
    // Right-aligned to three characters, so text order is number order.
    row->setText(ColumnTag, QStringLiteral("%1").arg(Tag, 3));
    row->setData(ColumnTag, TagRole, Tag);
    row->setTextAlignment(ColumnTag, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(ColumnName, Halvo.ParamName(Tag));
    // The cell stays empty until RefreshValues writes the formatted value.
    row->setText(ColumnValue, QString());
    row->setText(ColumnPreset, Halvo.FormatRaw(Halvo.ParamPreset(Tag), Tag));
    // Read-only rows use the palette's disabled text colour and the others black; the Tag column
    // keeps its default colour.
    const QColor colour = Halvo.ParamReadOnly(Tag) ? ListView1->palette().color(QPalette::Disabled, QPalette::Text)
                                                   : QColor(Qt::black);
    for (int column = ColumnName; column <= ColumnPreset; ++column)
        row->setForeground(column, colour);
}

void AdvancedTab::ListView1_ColumnClick(int Column)
{
    // The column is stored 1-based, so 0 can mean never sorted: clicking Name (column 1) stores 2.
    // Clicking the same column twice flips the direction, while a different column keeps the
    // current one.
    const int header = Column + 1;
    if (header == LastSortColumn)
        SortOrder = SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    LastSortColumn = header;
    ApplySort();
}

void AdvancedTab::ApplySort()
{
    ListView1->sortItems(LastSortColumn - 1, SortOrder);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(LastSortColumn - 1, SortOrder);
}

bool AdvancedTab::RefreshValues()
{
    // An empty list, such as an empty Changed view, neither reports a scroll nor updates the
    // remembered top row.
    if (ListView1->topLevelItemCount() == 0)
        return false;
    // This is checked against the row seen at the previous check, before any cell changes.
    const bool topChanged = FirstVisibleRowChanged();
    for (int position = 0; position < ListView1->topLevelItemCount(); ++position) {
        QTreeWidgetItem* row = ListView1->topLevelItem(position);
        const int tag = RowTag(row);
        const QString text = Halvo.FormatRaw(Halvo.ParamValue(tag), tag);
        // Only changed cells, so an unchanged list is not redrawn.
        if (row->text(ColumnValue) != text)
            row->setText(ColumnValue, text);
    }
    return topChanged;
}

bool AdvancedTab::FirstVisibleRowChanged()
{
    // This takes the item at the viewport's top-left corner; when there is none, the remembered
    // parameter stays and no change is reported.
    const QTreeWidgetItem* top = ListView1->itemAt(0, 0);
    if (!top)
        return false;
    const int tag = RowTag(top);
    const bool changed = tag != FirstVisibleTag;
    FirstVisibleTag = tag;
    return changed;
}

void AdvancedTab::NoteFirstVisibleRow()
{
    FirstVisibleRowChanged();
}

bool AdvancedTab::SetValueCell(int Tag, const QString& Text)
{
    QTreeWidgetItem* row = RowOfTag(Tag);
    if (!row)
        return false;
    if (row->text(ColumnValue) != Text)
        row->setText(ColumnValue, Text);
    return true;
}

QTreeWidgetItem* AdvancedTab::RowOfTag(int Tag) const
{
    for (int position = 0; position < ListView1->topLevelItemCount(); ++position) {
        QTreeWidgetItem* row = ListView1->topLevelItem(position);
        if (RowTag(row) == Tag)
            return row;
    }
    return nullptr;
}

int AdvancedTab::RowTag(const QTreeWidgetItem* Row)
{
    return Row->data(ColumnTag, TagRole).toInt();
}

QRect AdvancedTab::ValueCellRect(QTreeWidgetItem* Row, const QWidget* Window) const
{
    const QRect cell = ListView1->visualItemRect(Row);
    // The header gives the Value section's left edge in viewport coordinates, already shifted by
    // any horizontal scroll; the row's rect gives its top and height.
    const int left = ListView1->header()->sectionViewportPosition(ColumnValue);
    const QRect inViewport(left, cell.top(), ListView1->columnWidth(ColumnValue), cell.height());
    return QRect(ListView1->viewport()->mapTo(Window, inViewport.topLeft()), inViewport.size());
}
