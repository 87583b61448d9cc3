#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// One SQLite file opened through its own uniquely named Qt SQL connection,
// removed again when this goes. Queries made on Database() must be gone first.
class SqliteFile
{
public:
    enum class Mode { ReadOnly, Create };

    SqliteFile(const QString& Path, Mode OpenMode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const { return Opened; }
    QString ErrorText() const { return Error; }
    QSqlDatabase& Database() { return Db; }

    // Field checks shared by the readers: a value of the wrong storage type,
    // outside the given range or empty (NULL) is refused.
    static std::optional<qint64> IntegerField(const QVariant& Field, qint64 Low, qint64 High);
    static std::optional<QString> TextField(const QVariant& Field, bool NullIsEmpty);

private:
    QString ConnectionName;
    QSqlDatabase Db;
    bool Opened = false;
    QString Error;
};
