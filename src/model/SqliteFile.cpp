#include "SqliteFile.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {
QAtomicInteger<quint64> ConnectionSerial;
}

SqliteFile::SqliteFile(const QString& Path, Mode OpenMode)
    : ConnectionName(QStringLiteral("vantelo-sqlite-%1").arg(ConnectionSerial.fetchAndAddRelaxed(1)))
{
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    Db.setDatabaseName(Path);
    // Read-only opening fails on a missing path instead of creating an empty file.
    if (OpenMode == Mode::ReadOnly)
        Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    Opened = Db.open();
    if (!Opened)
        Error = Db.lastError().text();
}

SqliteFile::~SqliteFile()
{
    Db.close();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(ConnectionName);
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
