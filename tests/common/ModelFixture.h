#pragma once

// Small SQLite fixtures for the model's tests, written by the sqlite3 shell
// from a few SQL lines, and a model loaded from them.

#include "ClassHalvo.h"
#include "FakeConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ModelFixture {

// Runs Sql through "sqlite3 -bail Path"; returns the shell's error output (empty on success).
inline QString WriteSqlite(const QString& Path, const QString& Sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), Path});
    if (!shell.waitForStarted(10000))
        return QStringLiteral("sqlite3 did not start");
    // No syncing to disk: these files live only as long as the test.
    shell.write("PRAGMA synchronous = OFF;\n" + Sql.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    const QString errors = QString::fromUtf8(shell.readAllStandardError());
    if (shell.exitCode() != 0)
        return errors.isEmpty() ? QStringLiteral("sqlite3 failed") : errors;
    return QString();
}

// What "sqlite3 -bail Path" prints for Sql, a line per row, fields split by
// "|"; on a failure, the shell's error output after "failed: ".
inline QString ReadSqlite(const QString& Path, const QString& Sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), Path});
    if (!shell.waitForStarted(10000))
        return QStringLiteral("failed: sqlite3 did not start");
    shell.write(Sql.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(30000))
        return QStringLiteral("failed: sqlite3 did not finish");
    if (shell.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(shell.readAllStandardError());
    return QString::fromUtf8(shell.readAllStandardOutput());
}

// A sqlite3 shell kept running on a file, so that its connection, and what it
// holds (a -wal file not yet copied back, an open transaction), outlives each step.
class SqliteSession
{
public:
    explicit SqliteSession(const QString& Path)
    {
        Shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), Path});
        Shell.waitForStarted(10000);
    }
    ~SqliteSession()
    {
        Shell.closeWriteChannel();
        if (!Shell.waitForFinished(30000))
            Shell.kill();
        Shell.waitForFinished(30000);
    }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // Runs Sql and waits until the shell has done it; returns its error output
    // (empty on success).
    QString Run(const QString& Sql)
    {
        const QByteArray mark = "step " + QByteArray::number(++Steps) + " done";
        Shell.write(Sql.toUtf8() + "\nSELECT '" + mark + "';\n");
        QByteArray output;
        while (!output.contains(mark)) {
            if (Shell.state() != QProcess::Running || !Shell.waitForReadyRead(30000)) {
                const QString errors = QString::fromUtf8(Shell.readAllStandardError());
                return errors.isEmpty() ? QStringLiteral("sqlite3 stopped") : errors;
            }
            output += Shell.readAllStandardOutput();
        }
        return QString::fromUtf8(Shell.readAllStandardError());
    }

    // Ends the shell as a crash would: nothing rolled back, its journal left behind.
    void Kill()
    {
        Shell.kill();
        Shell.waitForFinished(30000);
    }

private:
    QProcess Shell;
    int Steps = 0;
};

// For a SqliteSession: a transaction in a rollback journal that makes Changes
// and then adds so much with a tiny cache that its uncommitted pages reach the
// file itself while it stays open.
inline QString SpilledTransactionSql(const QString& Changes)
{
    return QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN IMMEDIATE; %1 "
                          "CREATE TABLE \"Pad\" (\"B\" BLOB); "
                          "INSERT INTO \"Pad\" WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                          "SELECT randomblob(4096) FROM n;")
        .arg(Changes);
}

// Makes Folder read-only to this thread while it lives. Root passes over
// permissions, so for root it is a read-only bind mount in a mount namespace
// of the thread's own, which nothing outside sees; for a user, the folder's
// permissions. Error() says why it could not be done.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& Folder)
        : Path(QFile::encodeName(Folder))
    {
        const auto failed = [this](const char* Step) {
            Failure = QStringLiteral("%1: %2").arg(QLatin1String(Step), QString::fromLocal8Bit(::strerror(errno)));
        };
        if (::geteuid() != 0) {
            if (::chmod(Path.constData(), 0555) != 0)
                failed("chmod");
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            failed("unshare");
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failed("mount private");
        } else if (::mount(Path.constData(), Path.constData(), nullptr, MS_BIND, nullptr) != 0) {
            failed("bind mount");
        } else {
            Mounted = true;
            if (::mount(nullptr, Path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                failed("remount read-only");
        }
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() != 0)
            ::chmod(Path.constData(), 0755);
        else if (Mounted)
            ::umount2(Path.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString Error() const { return Failure; }

private:
    QByteArray Path;
    bool Mounted = false;
    QString Failure;
};

// While it lives, this thread is held to files' permissions as a user without
// root rights is: root's rights to read and write past them leave the
// thread's effective set and come back after (a thread's rights are its own).
// For a user it does nothing. Error() says why it could not be done.
class WithoutRootsFileRights
{
public:
    WithoutRootsFileRights()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &Header, Saved) != 0) {
            Failure = QStringLiteral("capget: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
            return;
        }
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(lowered, Saved, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        if (::syscall(SYS_capset, &Header, lowered) != 0)
            Failure = QStringLiteral("capset: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
        else
            Lowered = true;
    }
    ~WithoutRootsFileRights()
    {
        if (Lowered)
            ::syscall(SYS_capset, &Header, Saved);
    }
    WithoutRootsFileRights(const WithoutRootsFileRights&) = delete;
    WithoutRootsFileRights& operator=(const WithoutRootsFileRights&) = delete;

    QString Error() const { return Failure; }

private:
    __user_cap_header_struct Header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool Lowered = false;
    QString Failure;
};

inline QString UnitsSql()
{
    return QStringLiteral(R"(
CREATE TABLE "Units" ("UnitText0" TEXT, "UnitText1" TEXT, "UnitText2" TEXT, "UnitText3" TEXT, "UnitText4" TEXT);
INSERT INTO "Units" VALUES (NULL, NULL, NULL, NULL, NULL), ('"', NULL, NULL, NULL, NULL),
  ('Off', 'On', NULL, NULL, NULL), ('V', NULL, NULL, NULL, NULL), ('in', NULL, NULL, NULL, NULL),
  ('Manual', 'Distance', 'Diameter', NULL, 'Four'), ('2400', '4800', '9600', '19200', '38400'),
  ('N1', 'N2', 'E1', 'O1', NULL), ('a', 'b', NULL, NULL, NULL), ('x', NULL, NULL, NULL, NULL),
  ('Inches', NULL, NULL, NULL, NULL), ('u', NULL, NULL, NULL, NULL), ('s', NULL, NULL, NULL, NULL),
  ('e0', 'e1', 'e2', NULL, NULL), ('plain text', NULL, NULL, NULL, NULL);
)");
}

// Parameters 0 .. Count-1: parameter p named "P<p>", limits 0..65535, preset
// and value p, unsigned, plain, no decimals; then a few with roles.
// Parameter 12 carries Count. Extra SQL runs last (to break the fixture).
inline QString PresetsSql(int Count, const QString& Extra = QString())
{
    return UnitsSql() + QStringLiteral(R"(
CREATE TABLE "Parameters" ("Min" INTEGER, "Max" INTEGER, "Preset" INTEGER, "Value" INTEGER, "ReadOnly" INTEGER,
  "Signed" INTEGER, "Name" TEXT, "Units" INTEGER, "DecimalPlaces" INTEGER);
INSERT INTO "Parameters" WITH RECURSIVE n(p) AS (SELECT 0 UNION ALL SELECT p + 1 FROM n WHERE p < %1 - 1)
  SELECT 0, 65535, p, p, 0, 0, 'P' || p, 0, 0 FROM n;
UPDATE "Parameters" SET "Value" = %1, "Preset" = %1, "ReadOnly" = 1 WHERE rowid = 13;
UPDATE "Parameters" SET "ReadOnly" = 1, "Value" = 77 WHERE rowid = 33;                              -- 32 read-only
UPDATE "Parameters" SET "Units" = 1, "DecimalPlaces" = 2, "Min" = 600, "Max" = 42000, "Value" = 1250 WHERE rowid = 30; -- 29
UPDATE "Parameters" SET "Units" = 5, "Max" = 2, "Value" = 1 WHERE rowid = 40;                       -- 39 enumeration
UPDATE "Parameters" SET "Max" = 4095, "Value" = 0 WHERE rowid = 41;                                 -- 40
UPDATE "Parameters" SET "Signed" = 1, "Min" = -1000, "Max" = 1000, "Value" = -250, "DecimalPlaces" = 2, "Units" = 3 WHERE rowid = 46; -- 45
UPDATE "Parameters" SET "Units" = 4 WHERE rowid = 47;                                               -- 46 two-letter suffix
UPDATE "Parameters" SET "Units" = 13, "Max" = 5, "Value" = 2 WHERE rowid = 48;                                  -- 47 enumeration with Null texts
UPDATE "Parameters" SET "Min" = 10, "Max" = 20, "Value" = 15 WHERE rowid = 49;                                   -- 48 clamped on open
UPDATE "Parameters" SET "Units" = 12, "DecimalPlaces" = 3 WHERE rowid = 50;                         -- 49 seconds
)").arg(Count) + Extra;
}

// Points SQLite's temporary files at a folder of this test program's own and
// returns it. Call from initMain: SQLite reads the setting once, when it starts.
inline QString OwnSqliteTempFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/sqlite-tmp-XXXXXX"));
    static const bool set = qputenv("SQLITE_TMPDIR", QFile::encodeName(folder.path()));
    Q_UNUSED(set);
    return folder.path();
}

// Notices any file created in a folder while it lives. SQLite removes its
// temporary files as soon as it opens them, so a listing would show nothing.
class CreationWatch
{
public:
    explicit CreationWatch(const QString& Folder)
        : Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (Fd < 0 || ::inotify_add_watch(Fd, QFile::encodeName(Folder).constData(), IN_CREATE) < 0)
            qFatal("cannot watch %s", qPrintable(Folder));
    }
    ~CreationWatch() { ::close(Fd); }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool SawCreation()
    {
        alignas(inotify_event) char events[4096];
        return ::read(Fd, events, sizeof events) > 0;
    }

private:
    int Fd;
};

// A model loaded from SQL written into Dir; fails the test when it cannot load.
struct LoadedModel
{
    QTemporaryDir Dir;
    FakeConnection Connection;
    std::unique_ptr<ClassHalvo> Halvo;

    explicit LoadedModel(const QString& Sql = PresetsSql(91))
    {
        const QString path = Dir.filePath(QStringLiteral("Presets.fil"));
        const QString shellError = WriteSqlite(path, Sql);
        if (!shellError.isEmpty())
            qFatal("fixture SQL failed: %s", qPrintable(shellError));
        Halvo = std::make_unique<ClassHalvo>(Connection);
        QString error;
        if (!Halvo->Class_Initialize(path, &error))
            qFatal("fixture presets did not load: %s", qPrintable(error));
    }
};

} // namespace ModelFixture
