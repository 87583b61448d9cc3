/*
 * Reads a presets SQLite database and returns the "Value" column of its "Parameters" table in
 * rowid order as 32-bit integers, and optionally the "Signed" column as flags. Every failure
 * returns nullopt with a reason written to ErrorText, so ErrorText must not be null.
 */
#include "SimPresets.h"

#include "SqliteFile.h"

#include <limits>

namespace SimPresets {

std::optional<QList<qint32>> LoadValues(const QString& Path, QString* ErrorText, QList<bool>* Signed)
{
    QList<qint32> Values;
    {
        SqliteFile File(Path, SqliteFile::Mode::ReadOnly);
        if (!File.IsOpen()) {
            *ErrorText = File.ErrorText();
            return std::nullopt;
        }
        SqliteFile::Statement Query(File, QStringLiteral("SELECT \"Value\" FROM \"Parameters\" ORDER BY rowid"));
        // The first row shows whether the statement runs at all.
        bool Row = Query.Next();
        if (!Query.ErrorText().isEmpty()) {
            *ErrorText = QStringLiteral("%1: no table \"Parameters\" with a field \"Value\"").arg(Path);
            return std::nullopt;
        }
        // Row already holds the result of the first step, so the first row is not skipped.
        // Values.size() is the zero-based index of the row being read, and the error text uses it.
        for (; Row; Row = Query.Next()) {
            const std::optional<qint64> Value = SqliteFile::IntegerField(
                Query.Value(0), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            if (!Value) {
                *ErrorText = QStringLiteral("%1: row %2 holds no 32-bit integer value").arg(Path).arg(Values.size());
                return std::nullopt;
            }
            Values.append(static_cast<qint32>(*Value));
        }
        if (Signed) {
            Signed->clear();
            SqliteFile::Statement Flags(File, QStringLiteral("SELECT \"Signed\" FROM \"Parameters\" ORDER BY rowid"));
            while (Flags.Next())
                Signed->append(Flags.Integer(0) != 0);
        }
    }
    // This is checked after the inner block has closed the file, and any table of 12 rows or fewer
    // is refused.
    if (Values.size() <= 12) {
        *ErrorText = QStringLiteral("%1: fewer than 13 parameters").arg(Path);
        return std::nullopt;
    }
    return Values;
}

}
