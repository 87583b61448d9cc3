#pragma once

#include <QString>

// A message whose lines hold tabs was written for tab stops that line its
// columns up; a label's tab stops are wider and fixed, so those lines are laid
// out as the columns they stand for.
namespace MessageBoxText {

bool HasColumns(const QString& Prompt);

// Prompt as rich text: runs of lines with tabs become a table, one column
// for each run of tabs; every other line, blank included, shows as written.
QString ColumnsAsRichText(const QString& Prompt);

}
