#pragma once

#include <QString>

class QLineEdit;

namespace TextBoxFunctions {

void SelectAllText(QLineEdit* Box);

// The numeric range check of an entry field with its message; see the .cpp.
// The limits are written in their plain number form in the message.
bool ValidateTextBoxValue(QLineEdit* Box, const QString& FieldName, double MinValue, double MaxValue,
                          bool MakeInteger);
// Whether Text passes that check's range test; no message.
bool IsValueInRange(const QString& Text, double MinValue, double MaxValue);

}
