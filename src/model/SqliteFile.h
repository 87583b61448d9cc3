#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite file, straight through the system SQLite: the presets and the
// parameter files are both reached this way, and only this way.
//
// A file opened for reading is data from anywhere: only a regular file is
// opened, read-only under the locks and journals of any other program that
// uses it, so only what was last committed is read; nothing is written beside
// it (but the -wal and -shm files SQLite keeps beside a file in WAL mode) or
// into the temporary folder, no value may exceed MaxValueBytes, a lock is
// waited for only briefly, and the work of all its statements together is bounded.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, Create };

    static constexpr int MaxValueBytes = 1 << 20;

    SqliteFile(const QString& Path, Mode OpenMode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const { return Connection != nullptr; }
    QString ErrorText() const { return Error; }

    // Runs statements that return no rows; empty on success, else the text to show.
    QString Execute(const QString& Sql);

    // Empty when Table is a table stored in the file; otherwise the reason it
    // cannot be read: missing, a view, a virtual table, or a column computed on reading.
    QString StoredTableError(const QString& Table);

    // How SQLite stored a value.
    enum class Storage { Integer, Real, Text, Blob, Null };

    // One value as read: its storage and, for an integer or text, the value.
    struct Field
    {
        Storage Type = Storage::Null;
        qint64 Integer = 0;
        QString Text;
    };

    // One statement of an open file, stepped row by row. The first failure
    // ends it: later calls do nothing and ErrorText keeps the text to show
    // (the engine's own, after a plain sentence when another program is
    // writing the file or left it half-written).
    class Statement
    {
    public:
        Statement(SqliteFile& File, const QString& Sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Positions count from 1. A null QString or QByteArray binds NULL.
        void BindInteger(int Position, qint64 Value);
        void BindReal(int Position, double Value);
        void BindText(int Position, const QString& Text);
        void BindBlob(int Position, const QByteArray& Data);
        void BindNull(int Position);

        // The next row: false at the end and on a failure.
        bool Next();
        // Runs a statement that returns no rows and makes it ready to run
        // again with new values; false on a failure.
        bool Run();

        Storage Type(int Column) const;
        qint64 Integer(int Column) const;
        QString Text(int Column) const;
        Field Value(int Column) const;

        QString ErrorText() const { return Error; }

    private:
        void Check(int Result);

        sqlite3* Connection = nullptr;
        sqlite3_stmt* Handle = nullptr;
        QString Error;
    };

    // Empty when no other program holds the file at Path for writing, so it
    // may be replaced; otherwise the text to show. Holding is what SQLite's own
    // locks on the file say: a rollback-journal transaction's write lock, or a
    // connection in WAL mode, whose changes live in the -wal file beside it.
    static QString HeldForWritingError(const QString& Path);

    // Field checks shared by the readers: a value of the wrong storage type,
    // outside the given range or empty (NULL) is refused.
    static std::optional<qint64> IntegerField(const Field& Value, qint64 Low, qint64 High);
    static std::optional<QString> TextField(const Field& Value, bool NullIsEmpty);

private:
    static QString ReadableFileError(const QString& Path);
    static QByteArray ReadOnlyUri(const QString& Path);
    static int CountWork(void* WorkDone);
    static QString LastError(sqlite3* Connection);
    static QString CantOpenReason(const QByteArray& FileName);

    sqlite3* Connection = nullptr;
    QString Error;
    qint64 WorkDone = 0;
};
