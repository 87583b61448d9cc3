#pragma once

#include "AdvancedTab.h"
#include "Child.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

// The Advanced tab's row of parameter Tag in Window's list, by the number the
// row carries, whatever the sort; null when the view does not list it.
inline QTreeWidgetItem* RowOfTag(const QObject* Window, int Tag)
{
    const auto* list = Child<QTreeWidget>(Window, "ListView1");
    for (int position = 0; position < list->topLevelItemCount(); ++position) {
        QTreeWidgetItem* row = list->topLevelItem(position);
        if (AdvancedTab::RowTag(row) == Tag)
            return row;
    }
    return nullptr;
}
