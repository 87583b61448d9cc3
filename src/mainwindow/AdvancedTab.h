#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

class ClassHalvo;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The Advanced tab: every parameter as a row of number, name, value and
// preset, the "All"/"Changed" views and Refresh. Each row carries its
// parameter number as data, so neither a text nor a sort can change it.
class AdvancedTab : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColumnTag = 0, ColumnName = 1, ColumnValue = 2, ColumnPreset = 3 };

    explicit AdvancedTab(QWidget* Parent);

    QTreeWidget* ListView1 = nullptr;
    std::array<QRadioButton*, 2> OptionViewParameters{};
    QPushButton* CommandRefresh = nullptr;

    // Empties the list and adds the rows of view Index (0 all, 1 changed ones).
    void Fill(const ClassHalvo& Halvo, int Index);
    // The view the options show.
    int SelectedView() const;
    // Sorts by Column (0-based); a second click on the same column reverses the order.
    void ListView1_ColumnClick(int Column);

    // Rewrites the Value cells whose text differs from the model's. True when
    // the first visible row is another parameter than at the previous refresh.
    bool RefreshValues(const ClassHalvo& Halvo);
    // Remembers the row now at the top, so an editor opened after a scroll
    // stays open until its row scrolls away.
    void NoteFirstVisibleRow();
    // Sets the Value cell of parameter Tag's row; false when the list has none.
    bool SetValueCell(int Tag, const QString& Text);
    QTreeWidgetItem* RowOfTag(int Tag) const;
    static int RowTag(const QTreeWidgetItem* Row);
    // Rectangle of Row's Value cell in the coordinates of Window.
    QRect ValueCellRect(QTreeWidgetItem* Row, const QWidget* Window) const;

Q_SIGNALS:
    // A double-click on a Value cell of parameter Tag.
    void ValueCellDoubleClicked(int Tag, QTreeWidgetItem* Row);
    // The user chose a view or pressed Refresh.
    void ViewRequested(int Index);

private:
    void AddParamListItem(const ClassHalvo& Halvo, int Tag);
    void ApplySort();
    bool FirstVisibleRowChanged();

    int LastSortColumn = 0; // 1-based header index, 0 before the first click
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    int FirstVisibleTag = 0;
};
