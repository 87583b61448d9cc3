#pragma once

#include "MainTab.h"
#include "ValueCommitRules.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

class ClassHalvo;
class InPlaceEditors;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Advanced tab: every parameter as a row of number, name, value and
// preset, the "All"/"Changed" views and Refresh. Each row carries its
// parameter number as data, so neither a text nor a sort can change it. A
// double-click on a value opens the editor of its kind over the cell.
class AdvancedTab : public QWidget, public MainTab
{
    Q_OBJECT
public:
    enum Column { ColumnTag = 0, ColumnName = 1, ColumnValue = 2, ColumnPreset = 3 };

    AdvancedTab(ClassHalvo& Model, InPlaceEditors& Editors, QWidget* Parent = nullptr);

    // Another row at the top drops an open edit.
    void Refresh() override;
    bool LeaveEditors() override;

    // Empties the list and adds the rows of view Index (0 all, 1 changed ones).
    void Fill(int Index);
    // The view the options show.
    int SelectedView() const;
    // Sorts by Column (0-based); a second click on the same column reverses the order.
    void ListView1_ColumnClick(int Column);

    // Rewrites the Value cells whose text differs from the model's. True when
    // the first visible row is another parameter than at the previous refresh.
    bool RefreshValues();
    // Remembers the row now at the top, so an editor opened after a scroll
    // stays open until its row scrolls away.
    void NoteFirstVisibleRow();
    // Sets the Value cell of parameter Tag's row; false when the list has none.
    bool SetValueCell(int Tag, const QString& Text);
    static int RowTag(const QTreeWidgetItem* Row);
    // Rectangle of Row's Value cell in the coordinates of Window.
    QRect ValueCellRect(QTreeWidgetItem* Row, const QWidget* Window) const;

private:
    void OptionViewParameters_Click(int Index);
    void ListView1_DblClick(int Tag, QTreeWidgetItem* Row);
    // Commits Text for parameter Tag and shows the values written in the list.
    ValueCommitRules::CommitResult CommitValue(int Tag, const QString& Text);
    void Combo1_Commit(int Tag, qint32 Value);
    void AddParamListItem(int Tag);
    void ApplySort();
    bool FirstVisibleRowChanged();
    QTreeWidgetItem* RowOfTag(int Tag) const;

    QTreeWidget* ListView1 = nullptr;
    std::array<QRadioButton*, 2> OptionViewParameters{};
    QPushButton* CommandRefresh = nullptr;

    int LastSortColumn = 0; // 1-based header index, 0 before the first click
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    int FirstVisibleTag = 0;
    ClassHalvo& Halvo;
    InPlaceEditors& Editors;
};
