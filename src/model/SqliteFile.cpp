#include "SqliteFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Far above what reading the largest valid file takes (a few operations per
// field of at most 32767 rows), far below what a query that never ends reaches
// in a moment.
constexpr int WorkStep = 1000;
constexpr qint64 MaxWorkSteps = 20000;

// Long enough for another program's commit to pass, short enough that a file
// another program keeps locked is refused promptly.
constexpr int LockWaitMs = 500;

// A file being written is one of our own temporary files, which nobody else
// holds; the wait only matters to a peer that opens it in the meantime.
constexpr int CreateLockWaitMs = 5000;

// Where SQLite takes its locks on Unix: on the file, the pending and reserved
// bytes and the shared range from 1 GiB on, written only by a writer; on the
// -shm file beside it, a read lock on one byte by every connection in WAL mode.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t FileLockBytes = 2 + 510;
constexpr off_t ShmConnectionByte = 128;

// The file's header says WAL mode in its read and write versions.
constexpr int HeaderBytes = 20;
constexpr unsigned char WalVersion = 2;

const QString BusySentence = QStringLiteral("Another program is writing this file.\n");

int OpenToLook(const QByteArray& Path)
{
    // Non-blocking, so a FIFO planted in the file's place cannot hang the open.
    return ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// Whether any process, this one too, holds a lock on Path's bytes that one of
// Type would conflict with. A file that cannot be looked at holds none.
bool LockedAgainst(const QByteArray& Path, short Type, off_t Start, off_t Length)
{
    const int fd = OpenToLook(Path);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = Type;
    lock.l_whence = SEEK_SET;
    lock.l_start = Start;
    lock.l_len = Length;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    // Closing drops this process's own classic locks on the file; it holds none
    // on a file it looks at this way.
    ::close(fd);
    return held;
}

} // namespace

SqliteFile::SqliteFile(const QString& Path, Mode OpenMode)
{
    QByteArray name;
    int flags = 0;
    if (OpenMode == Mode::Create) {
        name = Path.toUtf8();
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        Error = ReadableFileError(Path);
        if (!Error.isEmpty())
            return;
        name = ReadOnlyUri(Path);
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(name.constData(), &connection, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        Error = connection ? LastError(connection) : QString::fromUtf8(sqlite3_errstr(opened));
        if ((opened & 0xff) == SQLITE_CANTOPEN && OpenMode == Mode::ReadOnly)
            Error.prepend(CantOpenReason(QFile::encodeName(Path)));
        sqlite3_close(connection);
        return;
    }
    Connection = connection;
    if (OpenMode == Mode::Create) {
        sqlite3_busy_timeout(Connection, CreateLockWaitMs);
        return;
    }
    sqlite3_busy_timeout(Connection, LockWaitMs);
    sqlite3_limit(Connection, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_progress_handler(Connection, WorkStep, &SqliteFile::CountWork, &WorkDone);
    sqlite3_exec(Connection, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(Connection);
}

int SqliteFile::CountWork(void* WorkDone)
{
    // Non-zero interrupts the running statement.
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

QByteArray SqliteFile::ReadOnlyUri(const QString& Path)
{
    // Never immutable: that ignores locks and journals and so reads another
    // program's uncommitted pages. Read-only takes the locks of any reader,
    // refuses a hot journal it may not roll back, and keeps a path that
    // vanished in the meantime from being created.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=ro"));
    return uri.toString(QUrl::FullyEncoded).toUtf8();
}

QString SqliteFile::LastError(sqlite3* Connection)
{
    const QString engine = QString::fromUtf8(sqlite3_errmsg(Connection));
    const int code = sqlite3_extended_errcode(Connection);
    if ((code & 0xff) == SQLITE_BUSY)
        return BusySentence + engine;
    // A hot journal, which only a connection that may write can roll back.
    if (code == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("A program stopped while writing this file and left it half-written.\n") + engine;
    if ((code & 0xff) == SQLITE_CANTOPEN && sqlite3_db_readonly(Connection, "main") == 1)
        return CantOpenReason(QByteArray(sqlite3_db_filename(Connection, "main"))) + engine;
    return engine;
}

// SQLite only says it cannot open the file; the causes a user can mend get a
// sentence of their own. Only asked once reading has failed for good.
QString SqliteFile::CantOpenReason(const QByteArray& FileName)
{
    if (FileName.isEmpty())
        return QString();
    const int fd = OpenToLook(FileName);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? QStringLiteral("You are not allowed to read this file.\n") : QString();
    unsigned char header[HeaderBytes] = {};
    const bool wal = ::pread(fd, header, sizeof header, 0) == HeaderBytes && header[18] == WalVersion
        && header[19] == WalVersion;
    ::close(fd);
    // A file in WAL mode is read through its -shm file, made beside it when missing.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(FileName)).absolutePath());
    if (wal && ::access(folder.constData(), W_OK) != 0)
        return QStringLiteral("This file's recent changes are kept beside it, and its folder cannot be written.\n");
    return QString();
}

QString SqliteFile::HeldForWritingError(const QString& Path)
{
    const QByteArray file = QFile::encodeName(Path);
    // A read lock conflicts with a writer's lock only, never with a reader's:
    // replacing a file under a program that only reads it takes nothing from it.
    if (LockedAgainst(file, F_RDLCK, PendingByte, FileLockBytes)
        || LockedAgainst(file + "-shm", F_WRLCK, ShmConnectionByte, 1))
        return BusySentence + QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY));
    return QString();
}

QString SqliteFile::Execute(const QString& Sql)
{
    Q_ASSERT(Connection);
    if (sqlite3_exec(Connection, Sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return LastError(Connection);
    return QString();
}

QString SqliteFile::StoredTableError(const QString& Table)
{
    // A view or a virtual table runs code of the file's own on every read; so
    // does a generated column that is not stored (hidden = 2). The first
    // statement on a file that is not a database fails here, with SQLite's own text.
    Statement query(*this, QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND rootpage > 0 "
                                          "AND name = ? COLLATE NOCASE), "
                                          "(SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden = 2)"));
    query.BindText(1, Table);
    query.BindText(2, Table);
    if (!query.Next())
        return query.ErrorText().isEmpty() ? QStringLiteral("The table check of \"%1\" gave no row.").arg(Table)
                                           : query.ErrorText();
    if (query.Integer(0) != 1)
        return QStringLiteral("\"%1\" is not a table of the file.").arg(Table);
    if (query.Integer(1) != 0)
        return QStringLiteral("Table \"%1\" has a computed column.").arg(Table);
    return QString();
}

std::optional<qint64> SqliteFile::IntegerField(const Field& Value, qint64 Low, qint64 High)
{
    if (Value.Type != Storage::Integer || Value.Integer < Low || Value.Integer > High)
        return std::nullopt;
    return Value.Integer;
}

std::optional<QString> SqliteFile::TextField(const Field& Value, bool NullIsEmpty)
{
    if (Value.Type == Storage::Null)
        return NullIsEmpty ? std::optional<QString>(QString()) : std::nullopt;
    if (Value.Type != Storage::Text)
        return std::nullopt;
    return Value.Text;
}

SqliteFile::Statement::Statement(SqliteFile& File, const QString& Sql)
    : Connection(File.Connection)
{
    Q_ASSERT(Connection);
    const QByteArray text = Sql.toUtf8();
    if (sqlite3_prepare_v2(Connection, text.constData(), int(text.size()), &Handle, nullptr) != SQLITE_OK)
        Error = LastError(Connection);
    else if (!Handle)
        Error = QStringLiteral("The query is empty.");
}

SqliteFile::Statement::~Statement()
{
    sqlite3_finalize(Handle);
}

void SqliteFile::Statement::Check(int Result)
{
    if (Result != SQLITE_OK)
        Error = LastError(Connection);
}

void SqliteFile::Statement::BindInteger(int Position, qint64 Value)
{
    if (Handle && Error.isEmpty())
        Check(sqlite3_bind_int64(Handle, Position, Value));
}

void SqliteFile::Statement::BindReal(int Position, double Value)
{
    if (Handle && Error.isEmpty())
        Check(sqlite3_bind_double(Handle, Position, Value));
}

void SqliteFile::Statement::BindText(int Position, const QString& Text)
{
    if (Text.isNull())
        return BindNull(Position);
    if (Handle && Error.isEmpty())
        Check(sqlite3_bind_text16(Handle, Position, Text.utf16(), int(Text.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
}

void SqliteFile::Statement::BindBlob(int Position, const QByteArray& Data)
{
    if (Data.isNull())
        return BindNull(Position);
    if (Handle && Error.isEmpty())
        Check(sqlite3_bind_blob(Handle, Position, Data.constData(), int(Data.size()), SQLITE_TRANSIENT));
}

void SqliteFile::Statement::BindNull(int Position)
{
    if (Handle && Error.isEmpty())
        Check(sqlite3_bind_null(Handle, Position));
}

bool SqliteFile::Statement::Next()
{
    if (!Handle || !Error.isEmpty())
        return false;
    const int stepped = sqlite3_step(Handle);
    if (stepped == SQLITE_ROW)
        return true;
    if (stepped != SQLITE_DONE)
        Error = LastError(Connection);
    return false;
}

bool SqliteFile::Statement::Run()
{
    if (!Handle || !Error.isEmpty())
        return false;
    const int stepped = sqlite3_step(Handle);
    if (stepped != SQLITE_DONE && stepped != SQLITE_ROW) {
        Error = LastError(Connection);
        return false;
    }
    sqlite3_reset(Handle);
    return true;
}

SqliteFile::Storage SqliteFile::Statement::Type(int Column) const
{
    if (!Handle || Column < 0 || Column >= sqlite3_column_count(Handle))
        return Storage::Null;
    switch (sqlite3_column_type(Handle, Column)) {
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Real;
    case SQLITE_TEXT: return Storage::Text;
    case SQLITE_BLOB: return Storage::Blob;
    default: return Storage::Null;
    }
}

qint64 SqliteFile::Statement::Integer(int Column) const
{
    return Type(Column) == Storage::Null ? 0 : qint64(sqlite3_column_int64(Handle, Column));
}

QString SqliteFile::Statement::Text(int Column) const
{
    if (Type(Column) == Storage::Null)
        return QString();
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(Handle, Column));
    if (!text)
        return QString();
    return QString(reinterpret_cast<const QChar*>(text), sqlite3_column_bytes16(Handle, Column) / qsizetype(sizeof(char16_t)));
}

SqliteFile::Field SqliteFile::Statement::Value(int Column) const
{
    Field field;
    field.Type = Type(Column);
    if (field.Type == Storage::Integer)
        field.Integer = Integer(Column);
    else if (field.Type == Storage::Text)
        field.Text = Text(Column);
    return field;
}
