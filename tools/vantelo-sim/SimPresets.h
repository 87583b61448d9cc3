#pragma once

#include <QList>
#include <QString>

#include <optional>

// The unit's initial register values: the "Value" column of the presets
// table "Parameters", in row order (row p is parameter p). Signed, when
// given, gets the table's "Signed" column (all false when it has none).
namespace SimPresets {
std::optional<QList<qint32>> LoadValues(const QString& Path, QString* ErrorText, QList<bool>* Signed = nullptr);
}
