// Parameter files (.hvr): the tables "Settings" and "Properties" of an SQLite file.
#include "ParameterFile.h"

#include "FileAccessService.h"
#include "PathFunctions.h"
#include "SqliteFile.h"
#include "UnitParams.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SoftwareVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VANTELO_VERSION_MAJOR).arg(VANTELO_VERSION_MINOR).arg(VANTELO_VERSION_PATCH);
}

// The permissions a newly created file gets, since the temporary file starts private.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QString ParameterFile::Read(const QString& FileName, int ParamCount, Content& Out)
{
    SqliteFile file(FileName, SqliteFile::Mode::ReadOnly);
    if (!file.IsOpen())
        return file.ErrorText();

    for (const QString& table : {QStringLiteral("Settings"), QStringLiteral("Properties")}) {
        const QString error = file.StoredTableError(table);
        if (!error.isEmpty())
            return error;
    }

    // Only the rows that are used: the count's row and the model's parameters.
    SqliteFile::Statement settings(file, QStringLiteral("SELECT [Value] FROM [Settings] ORDER BY rowid LIMIT ?"));
    settings.BindInteger(1, std::max(ParamCount, UnitParams::ParamParameterCount + 1));
    QVector<SqliteFile::Field> fields;
    while (settings.Next())
        fields.append(settings.Value(0));
    if (!settings.ErrorText().isEmpty())
        return settings.ErrorText();
    if (fields.size() <= UnitParams::ParamParameterCount)
        return QStringLiteral("Table \"Settings\" has %1 rows; at least 13 are needed.").arg(fields.size());

    const auto count = SqliteFile::IntegerField(fields[UnitParams::ParamParameterCount],
                                                std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!count)
        return QStringLiteral("Table \"Settings\", row 12: the parameter count is empty or not a valid number.");
    Out.Count = static_cast<int>(*count);
    const int used = std::min(Out.Count, ParamCount);
    if (fields.size() < used)
        return QStringLiteral("Table \"Settings\" has %1 rows, fewer than its count %2.").arg(fields.size()).arg(used);
    Out.Values.fill(0, std::max(used, 0));
    for (int p = 1; p < used; ++p) {
        const auto v = SqliteFile::IntegerField(fields[p], std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max());
        if (!v)
            return QStringLiteral("Table \"Settings\", row %1: the value is empty or not a valid number.").arg(p);
        Out.Values[p] = static_cast<qint32>(*v);
    }

    // A field declared with a type name such as Memo stores a note that looks
    // like a number as one ("1.50" as 1.5): its text form is the note.
    SqliteFile::Statement properties(file, QStringLiteral("SELECT CASE WHEN typeof([Notes]) IN ('integer', 'real') "
                                                          "THEN CAST([Notes] AS TEXT) ELSE [Notes] END "
                                                          "FROM [Properties] ORDER BY rowid LIMIT 1"));
    if (!properties.Next())
        return properties.ErrorText().isEmpty() ? QStringLiteral("Table \"Properties\" has no row.")
                                                : properties.ErrorText();
    const auto notes = SqliteFile::TextField(properties.Value(0), false);
    if (!notes)
        return QStringLiteral("Table \"Properties\": the notes are empty or not text.");
    Out.Notes = *notes;
    return QString();
}

// Written to a temporary file beside the target and renamed over it, so a
// failure midway leaves the old file as it was. A save through a link writes
// the link's target; a replaced file keeps its owner and permissions.
bool ParameterFile::Write(const QString& FileName, const QVector<ParamDef>& Params, QString& Notes,
                          const QString& UserUnits, QString& ErrorText)
{
    ErrorText.clear();
    const QFileInfo target(PathFunctions::LinkTarget(FileName));
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    struct stat old = {};
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if ((replacing && !S_ISREG(old.st_mode)) || !Services::FileAccess().MayWrite(target.absoluteFilePath()))
        return false;

    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    if (Notes.isEmpty())
        Notes = QStringLiteral(" ");

    bool written = false;
    {
        SqliteFile file(temp.fileName(), SqliteFile::Mode::Create);
        if (file.IsOpen() && file.Execute(QStringLiteral("BEGIN")).isEmpty()) {
            written = file.Execute(QStringLiteral("CREATE TABLE \"Settings\" (\"Tag\" INTEGER, \"Name\" TEXT, \"Value\" INTEGER)")).isEmpty();
            {
                SqliteFile::Statement insert(file, QStringLiteral("INSERT INTO \"Settings\" (\"Tag\", \"Name\", \"Value\") VALUES (?, ?, ?)"));
                written = insert.ErrorText().isEmpty();
                for (int p = 0; written && p < Params.size(); ++p) {
                    insert.BindInteger(1, p);
                    insert.BindText(2, Params[p].Name);
                    insert.BindInteger(3, Params[p].Value);
                    written = insert.Run();
                }
            }
            written = written
                && file.Execute(QStringLiteral("CREATE TABLE \"Properties\" (\"Notes\" TEXT, \"SWVersion\" TEXT, \"UserUnits\" TEXT)")).isEmpty();
            if (written) {
                SqliteFile::Statement insert(file, QStringLiteral("INSERT INTO \"Properties\" (\"Notes\", \"SWVersion\", \"UserUnits\") VALUES (?, ?, ?)"));
                insert.BindText(1, Notes);
                insert.BindText(2, SoftwareVersion());
                insert.BindText(3, UserUnits);
                written = insert.Run();
            }
            written = written ? file.Execute(QStringLiteral("COMMIT")).isEmpty()
                              : (file.Execute(QStringLiteral("ROLLBACK")), false);
        }
    }
    if (!written)
        return false;

    // Asked last, right before the new file takes the old one's place: a
    // program still writing the old file would lose its journal, or go on
    // committing into a file that nobody opens again.
    ErrorText = SqliteFile::HeldForWritingError(target.absoluteFilePath());
    if (!ErrorText.isEmpty())
        return false;

    // Only root may give the file to its owner; a user keeps the group where allowed.
    // Neither is needed for the save itself.
    if (replacing && ::chown(tempName.constData(), old.st_uid, old.st_gid) != 0
        && ::chown(tempName.constData(), static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
    if (::chmod(tempName.constData(), replacing ? (old.st_mode & 07777) : NewFileMode()) != 0
        || std::rename(tempName.constData(), targetName.constData()) != 0)
        return false;
    temp.setAutoRemove(false);

    // What a writer killed while working on the replaced file left beside it
    // (a hot journal, a -wal file not yet copied back, its index) belongs to
    // that file: the next program to open the new one would fold it in. No
    // live writer holds them: that was asked above.
    for (const char* leftover : {"-journal", "-wal", "-shm"}) {
        if (::unlink((targetName + leftover).constData()) != 0 && errno != ENOENT)
            return false;
    }
    return true;
}
