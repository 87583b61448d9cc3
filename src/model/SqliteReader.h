#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite file opened for reading straight through SQLite, without Qt SQL
// and its driver plugin, under the same guards as SqliteFile's reading: only a
// regular file, read-only and as last committed, values and work bounded.
class SqliteReader
{
public:
    explicit SqliteReader(const QString& Path);
    ~SqliteReader();
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    bool IsOpen() const { return Connection != nullptr; }
    QString ErrorText() const { return Error; }

    // As SqliteFile::StoredTableError.
    QString StoredTableError(const QString& Table);

    // One statement, stepped row by row. Values come as Qt SQL's driver gives
    // them: integers as qint64, reals as double, text as QString, blobs as
    // QByteArray, NULL as a null QVariant, so the field checks stay the same.
    class Query
    {
    public:
        Query(SqliteReader& File, const QString& Sql);
        ~Query();
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;

        void BindText(int Position, const QString& Text);
        // False at the end and on an error (ErrorText not empty then).
        bool Next();
        QVariant Value(int Column) const;
        QString ErrorText() const { return Error; }

    private:
        sqlite3* Connection = nullptr;
        sqlite3_stmt* Statement = nullptr;
        QString Error;
    };

private:
    sqlite3* Connection = nullptr;
    QString Error;
    qint64 WorkDone = 0;
};
