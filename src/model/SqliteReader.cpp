/*
 * Opens an SQLite file read-only through the SQLite C interface and steps prepared statements,
 * handing each value back as a QVariant. The constructor first asks SqliteFile::ReadableFileError
 * about Path, then opens SqliteFile::ReadOnlyUri(Path) as a URI, and only then hands the
 * connection and WorkDone to SqliteFile::BoundReading. A Query borrows its reader's connection, so
 * every Query must be destroyed before its reader. After a Query's first error, BindText and Next
 * do nothing. StoredTableError runs SqliteFile's stored-table query with the name bound twice and
 * lets SqliteFile judge the first row.
 */
#include "SqliteReader.h"

#include "SqliteFile.h"

#include <sqlite3.h>

namespace {

QString LastError(sqlite3* Connection)
{
    return SqliteFile::EngineError(Connection, QString::fromUtf8(sqlite3_errmsg(Connection)));
}

} // namespace

SqliteReader::SqliteReader(const QString& Path)
{
    Error = SqliteFile::ReadableFileError(Path);
    if (!Error.isEmpty())
        return;
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(SqliteFile::ReadOnlyUri(Path).toUtf8().constData(), &connection,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (opened != SQLITE_OK) {
        // The open can fail before any handle exists; only then is the bare result code turned
        // into text. A handle made by a failed open must still be closed, and closing a null one
        // does nothing.
        Error = connection ? LastError(connection) : QString::fromUtf8(sqlite3_errstr(opened));
        sqlite3_close(connection);
        return;
    }
    // Connection is set only after a successful open, so IsOpen() is false after every failure and
    // Error holds the reason.
    Connection = connection;
    SqliteFile::BoundReading(Connection, &WorkDone);
}

SqliteReader::~SqliteReader()
{
    // sqlite3_close refuses a connection that still has unfinalized statements, so every Query on
    // this reader must already be gone.
    sqlite3_close(Connection);
}

QString SqliteReader::StoredTableError(const QString& Table)
{
    Query query(*this, SqliteFile::StoredTableQuery());
    query.BindText(1, Table);
    query.BindText(2, Table);
    // Next() false with no error means the check returned no row at all; that case gets its own
    // sentence.
    if (!query.Next())
        return query.ErrorText().isEmpty() ? QStringLiteral("The table check of \"%1\" gave no row.").arg(Table)
                                           : query.ErrorText();
    return SqliteFile::StoredTableVerdict(Table, query.Value(0).toLongLong(), query.Value(1).toLongLong());
}

SqliteReader::Query::Query(SqliteReader& File, const QString& Sql)
    : Connection(File.Connection)
{
    Q_ASSERT(Connection);
    const QByteArray text = Sql.toUtf8();
    // A null tail pointer means only the first statement in Sql is compiled, and any text after it
    // is ignored.
    if (sqlite3_prepare_v2(Connection, text.constData(), int(text.size()), &Statement, nullptr) != SQLITE_OK)
        Error = LastError(Connection);
    else if (!Statement)
        Error = QStringLiteral("The query is empty.");
}

SqliteReader::Query::~Query()
{
    sqlite3_finalize(Statement);
}

void SqliteReader::Query::BindText(int Position, const QString& Text)
{
    // The length is in bytes, so 3 characters bind as 6 bytes. SQLITE_TRANSIENT makes SQLite copy
    // the text, so Text need not outlive the call.
    if (Statement && Error.isEmpty()
        && sqlite3_bind_text16(Statement, Position, Text.utf16(), int(Text.size() * sizeof(char16_t)), SQLITE_TRANSIENT)
               != SQLITE_OK)
        Error = LastError(Connection);
}

bool SqliteReader::Query::Next()
{
    if (!Statement || !Error.isEmpty())
        return false;
    const int stepped = sqlite3_step(Statement);
    if (stepped == SQLITE_ROW)
        return true;
    // Anything but a row or the end, such as SQLITE_BUSY, becomes the error, and later calls
    // return false at once.
    if (stepped != SQLITE_DONE)
        Error = LastError(Connection);
    return false;
}

QVariant SqliteReader::Query::Value(int Column) const
{
    // A column outside the result reads as a null QVariant, just as a NULL does.
    if (!Statement || Column < 0 || Column >= sqlite3_column_count(Statement))
        return QVariant();
    switch (sqlite3_column_type(Statement, Column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(Statement, Column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(Statement, Column));
    case SQLITE_TEXT: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(Statement, Column));
        if (!text)
            return QVariant(QString());
        // The length is fetched after the text, as SQLite needs, and is halved to characters: 10
        // bytes give 5 QChars.
        return QVariant(QString(reinterpret_cast<const QChar*>(text),
                                sqlite3_column_bytes16(Statement, Column) / qsizetype(sizeof(char16_t))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(Statement, Column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(Statement, Column)));
    }
    default:
        return QVariant();
    }
}
