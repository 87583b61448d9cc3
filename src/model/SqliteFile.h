#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlError;
struct sqlite3;

// One SQLite file opened through its own uniquely named Qt SQL connection,
// removed again when this goes. Queries made on Database() must be gone first.
//
// A file opened for reading is data from anywhere: only a regular file is
// opened, read-only under the locks and journals of any other program that
// uses it, so only what was last committed is read; nothing is written beside
// it (but the -wal and -shm files SQLite keeps beside a file in WAL mode) or
// into the temporary folder, no value may exceed MaxValueBytes, a lock is
// waited for only briefly, and the work of all its queries together is bounded.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, Create };

    static constexpr int MaxValueBytes = 1 << 20;

    SqliteFile(const QString& Path, Mode OpenMode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const { return Opened; }
    QString ErrorText() const { return Error; }
    QSqlDatabase& Database() { return Db; }

    // The text to show for a failed query on Database(): the engine's own
    // text, without the driver's.
    QString QueryError(const QSqlError& Failure) const;

    // Empty when Table is a table stored in the file; otherwise the reason it
    // cannot be read: missing, a view, a virtual table, or a column computed on reading.
    QString StoredTableError(const QString& Table);

    // Field checks shared by the readers: a value of the wrong storage type,
    // outside the given range or empty (NULL) is refused.
    static std::optional<qint64> IntegerField(const QVariant& Field, qint64 Low, qint64 High);
    static std::optional<QString> TextField(const QVariant& Field, bool NullIsEmpty);

    // The guards of reading, shared with SqliteReader: the reason Path cannot
    // be opened for reading (empty when it can), the address that opens it
    // read-only, the bounds put on a connection (WorkDone counts its work and
    // must outlive it), the message for a failure the engine reported on a
    // connection (its own text, after a plain sentence when another program
    // is writing the file or left it half-written), and the stored-table
    // check's query (two bound values, both the table name) and its verdict
    // on the query's row.
    static QString ReadableFileError(const QString& Path);
    static QString ReadOnlyUri(const QString& Path);
    static void BoundReading(sqlite3* Connection, qint64* WorkDone);
    static QString EngineError(sqlite3* Connection, const QString& EngineText);
    static QString StoredTableQuery();
    static QString StoredTableVerdict(const QString& Table, qint64 Tables, qint64 ComputedColumns);

private:
    static int CountWork(void* WorkDone);

    QString ConnectionName;
    QSqlDatabase Db;
    sqlite3* Handle = nullptr;
    bool Opened = false;
    QString Error;
    qint64 WorkDone = 0;
};
