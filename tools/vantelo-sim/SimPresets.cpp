#include "SimPresets.h"

#include "SqliteFile.h"

#include <QSqlQuery>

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
        QSqlQuery Query(File.Database());
        if (!Query.exec(QStringLiteral("SELECT \"Value\" FROM \"Parameters\" ORDER BY rowid"))) {
            *ErrorText = QStringLiteral("%1: no table \"Parameters\" with a field \"Value\"").arg(Path);
            return std::nullopt;
        }
        while (Query.next()) {
            const std::optional<qint64> Value = SqliteFile::IntegerField(
                Query.value(0), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            if (!Value) {
                *ErrorText = QStringLiteral("%1: row %2 holds no 32-bit integer value").arg(Path).arg(Values.size());
                return std::nullopt;
            }
            Values.append(static_cast<qint32>(*Value));
        }
        if (Signed) {
            Signed->clear();
            if (Query.exec(QStringLiteral("SELECT \"Signed\" FROM \"Parameters\" ORDER BY rowid"))) {
                while (Query.next())
                    Signed->append(Query.value(0).toInt() != 0);
            }
        }
    }
    if (Values.size() <= 12) {
        *ErrorText = QStringLiteral("%1: fewer than 13 parameters").arg(Path);
        return std::nullopt;
    }
    return Values;
}

}
