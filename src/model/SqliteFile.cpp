#include "SqliteFile.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

namespace {
QAtomicInteger<quint64> ConnectionSerial;

// Far above what reading the largest valid file takes (a few operations per
// field of at most 32767 rows), far below what a query that never ends reaches
// in a moment.
constexpr int WorkStep = 1000;
constexpr qint64 MaxWorkSteps = 20000;

// Long enough for another program's commit to pass, short enough that a file
// another program keeps locked is refused promptly (Qt SQL would wait 5 s).
constexpr int LockWaitMs = 500;
} // namespace

SqliteFile::SqliteFile(const QString& Path, Mode OpenMode)
    : ConnectionName(QStringLiteral("vantelo-sqlite-%1").arg(ConnectionSerial.fetchAndAddRelaxed(1)))
{
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    if (OpenMode == Mode::Create) {
        Db.setDatabaseName(Path);
        Opened = Db.open();
        if (!Opened)
            Error = Db.lastError().text();
        return;
    }

    Error = ReadableFileError(Path);
    if (!Error.isEmpty())
        return;
    Db.setDatabaseName(ReadOnlyUri(Path));
    Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    Opened = Db.open();
    if (!Opened) {
        Error = QueryError(Db.lastError());
        return;
    }

    const QVariant handle = Db.driver()->handle();
    Handle = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                 ? *static_cast<sqlite3* const*>(handle.constData())
                 : nullptr;
    Q_ASSERT(Handle);
    BoundReading(Handle, &WorkDone);
}

SqliteFile::~SqliteFile()
{
    Db.close();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(ConnectionName);
}

int SqliteFile::CountWork(void* WorkDone)
{
    // Non-zero interrupts the running query.
    return ++*static_cast<qint64*>(WorkDone) > MaxWorkSteps ? 1 : 0;
}

QString SqliteFile::ReadableFileError(const QString& Path)
{
    // Checked before opening: opening a FIFO or a device blocks or reads without end.
    const QFileInfo info(Path);
    if (!info.exists())
        return QStringLiteral("The file \"%1\" does not exist.").arg(Path);
    if (!info.isFile())
        return QStringLiteral("\"%1\" is not a regular file.").arg(Path);
    return QString();
}

QString SqliteFile::ReadOnlyUri(const QString& Path)
{
    // Never immutable: that ignores locks and journals and so reads another
    // program's uncommitted pages. Read-only takes the locks of any reader,
    // refuses a hot journal it may not roll back, and keeps a path that
    // vanished in the meantime from being created.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=ro"));
    return uri.toString(QUrl::FullyEncoded);
}

void SqliteFile::BoundReading(sqlite3* Connection, qint64* WorkDone)
{
    sqlite3_busy_timeout(Connection, LockWaitMs);
    sqlite3_limit(Connection, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_progress_handler(Connection, WorkStep, &SqliteFile::CountWork, WorkDone);
    sqlite3_exec(Connection, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

QString SqliteFile::EngineError(sqlite3* Connection, const QString& EngineText)
{
    const int code = Connection ? sqlite3_extended_errcode(Connection) : SQLITE_OK;
    if ((code & 0xff) == SQLITE_BUSY)
        return QStringLiteral("Another program is writing this file.\n") + EngineText;
    // A hot journal, which only a connection that may write can roll back.
    if (code == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("A program stopped while writing this file and left it half-written.\n") + EngineText;
    return EngineText;
}

QString SqliteFile::QueryError(const QSqlError& Failure) const
{
    // Qt's text() runs the engine's text and the driver's together.
    const QString engine = Failure.databaseText().isEmpty() ? Failure.driverText() : Failure.databaseText();
    return EngineError(Handle, engine);
}

QString SqliteFile::StoredTableQuery()
{
    // A view or a virtual table runs code of the file's own on every read; so
    // does a generated column that is not stored (hidden = 2).
    return QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND rootpage > 0 "
                          "AND name = ? COLLATE NOCASE), "
                          "(SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden = 2)");
}

QString SqliteFile::StoredTableVerdict(const QString& Table, qint64 Tables, qint64 ComputedColumns)
{
    if (Tables != 1)
        return QStringLiteral("\"%1\" is not a table of the file.").arg(Table);
    if (ComputedColumns != 0)
        return QStringLiteral("Table \"%1\" has a computed column.").arg(Table);
    return QString();
}

QString SqliteFile::StoredTableError(const QString& Table)
{
    // The first statement on a file that is not a database fails here, with SQLite's own text.
    QSqlQuery query(Db);
    if (!query.prepare(StoredTableQuery()))
        return QueryError(query.lastError());
    query.addBindValue(Table);
    query.addBindValue(Table);
    if (!query.exec() || !query.next())
        return QueryError(query.lastError());
    return StoredTableVerdict(Table, query.value(0).toLongLong(), query.value(1).toLongLong());
}

std::optional<qint64> SqliteFile::IntegerField(const QVariant& Field, qint64 Low, qint64 High)
{
    if (Field.isNull())
        return std::nullopt;
    const int type = Field.metaType().id();
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong
        && type != QMetaType::UInt)
        return std::nullopt;
    bool ok = false;
    const qint64 v = Field.toLongLong(&ok);
    if (!ok || (type == QMetaType::ULongLong && Field.toULongLong() > quint64(High)) || v < Low || v > High)
        return std::nullopt;
    return v;
}

std::optional<QString> SqliteFile::TextField(const QVariant& Field, bool NullIsEmpty)
{
    if (Field.isNull())
        return NullIsEmpty ? std::optional<QString>(QString()) : std::nullopt;
    if (Field.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return Field.toString();
}
