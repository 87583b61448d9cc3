/*
 * Checks saving ClassHalvo's values to a parameter file and opening one back, using real SQLite
 * files in a temporary folder. A parameter file holds a Settings table, with one row per parameter
 * in tag order and row 12 holding the count, and a one-row Properties table with notes, version
 * and unit text. Saving must replace the file whole, keep its mode and any link to it, leave no
 * temporary behind, and refuse a file that another program is writing or that the user may not
 * write. Opening must read only what was committed, clamp values into their limits, and refuse
 * malformed or risky files with an exact message while leaving the model untouched. When the
 * connection is open, it must queue one WriteAll of every value. SaveFile returns true on failure;
 * OpenFile returns Loaded, NotAllLoaded or NotRead.
 */
#include "ClassHalvo.h"
#include "FakeFileAccess.h"
#include "FileState.h"
#include "Global.h"
#include "ModelFixture.h"
#include "SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using ModelFixture::LoadedModel;

namespace {

using FileState::Bytes;
using FileState::ModeOf;
using FileState::SetMode;

// A parameter file of Rows rows: row p holds Tag p, Name "F<p>" and Value 1000 + p,
// except row 12, which holds Count. Extra SQL runs last.
QString ParameterFileSql(int Rows, int Count, const QString& Extra = QString())
{
    // The recursive query counts p from 0 to Rows - 1, so ParameterFileSql(40, 50) makes 40 rows
    // whose row 12 claims 50.
    return QStringLiteral(R"(
CREATE TABLE "Settings" ("Tag" INTEGER, "Name" TEXT, "Value" INTEGER);
INSERT INTO "Settings" WITH RECURSIVE n(p) AS (SELECT 0 UNION ALL SELECT p + 1 FROM n WHERE p < %1 - 1)
  SELECT p, 'F' || p, 1000 + p FROM n;
UPDATE "Settings" SET "Value" = %2 WHERE rowid = 13;
CREATE TABLE "Properties" ("Notes" TEXT, "SWVersion" TEXT, "UserUnits" TEXT);
INSERT INTO "Properties" VALUES ('notes from the file', '1.0.0', 'Inches');
)")
               .arg(Rows)
               .arg(Count)
        + Extra;
}

QList<qint32> Values(const ClassHalvo& Halvo)
{
    QList<qint32> values;
    // Runs over the model's 91 tags, not over the file's rows.
    for (int p = 0; p < Halvo.ParamCount(); ++p)
        values << Halvo.ParamValue(p);
    return values;
}

// What a row's value becomes once loaded: clamped into the parameter's limits.
qint32 Loaded(const ClassHalvo& Halvo, int Tag, qint32 FileValue)
{
    // Tag 48 has limits 10..20, so its file value 1048 loads as 20.
    return std::clamp(FileValue, Halvo.ParamMin(Tag), Halvo.ParamMax(Tag));
}

QStringList LeftoverTemporaries(const QString& Folder)
{
    // A save's temporaries are matched by ".hvr." in their names; hidden files are listed too.
    return QDir(Folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral(".hvr."));
}

bool MakeFifo(const QString& Path)
{
    // Uses mode 0644, and gives true only if the pipe was made.
    return ::mkfifo(QFile::encodeName(Path).constData(), 0644) == 0;
}

// A view that never ends, in place of Table.
QString EndlessView(const QString& Table, const QString& Columns, const QString& Where = QString())
{
    // Where goes after FROM c; even "WHERE x < 0", which passes no row, leaves the recursion
    // running without end.
    return QStringLiteral("DROP TABLE \"%1\"; CREATE VIEW \"%1\" AS WITH RECURSIVE c(x) AS "
                          "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT %2 FROM c %3;")
        .arg(Table, Columns, Where);
}

} // namespace

class TestClassHalvoFile : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, so the watched folder is settled before any test.
    static void initMain() { ModelFixture::OwnSqliteTempFolder(); }

private Q_SLOTS:
    void SaveAndReopen();
    void SaveWritesABlankForEmptyNotes();
    void SaveKeepsTheFilesIdentity_data();
    void SaveKeepsTheFilesIdentity();
    void SaveOverWhatAKilledWriterLeft_data();
    void SaveOverWhatAKilledWriterLeft();
    void SaveRefusesAFileAnotherProgramWrites_data();
    void SaveRefusesAFileAnotherProgramWrites();
    void SaveRefusesAFileTheUserMayNotWrite_data();
    void SaveRefusesAFileTheUserMayNotWrite();
    void FailedSaveKeepsTheOldFileAndTheMark_data();
    void FailedSaveKeepsTheOldFileAndTheMark();
    void OpenCounts_data();
    void OpenCounts();
    void OpenFailures_data();
    void OpenFailures();
    void NotesInTheirTextForm_data();
    void NotesInTheirTextForm();
    void TheTemporaryFolderWatchSeesSqlite();
    void ReadingLeavesNothingBeside_data();
    void ReadingLeavesNothingBeside();
    void ReadsWhatWasLastCommitted_data();
    void ReadsWhatWasLastCommitted();
    void RefusesAFileBeingWritten_data();
    void RefusesAFileBeingWritten();
    void OpenWhileOnlineWritesTheWholeBlock_data();
    void OpenWhileOnlineWritesTheWholeBlock();
    void OpenWhileOfflineSendsNothing();
};

void TestClassHalvoFile::SaveAndReopen()
{
    LoadedModel m;
    ClassHalvo& h = *m.Halvo;
    // Three kinds of value: a positive one, a negative one on the signed tag 45, and 65535, the
    // top of the unsigned range.
    h.SetParamValue(29, 3000);
    h.SetParamValue(45, -7);
    h.SetParamValue(5, 65535);
    const QString notes = QStringLiteral("Line 1\r\nwinder 3, 1.50");
    h.SetFileNotes(notes);
    QVERIFY(h.FileChangesNeedSaving());

    const QString path = m.Dir.filePath(QStringLiteral("saved.hvr"));
    // SaveFile returns false on success and true on failure.
    QCOMPARE(h.SaveFile(path), false);
    QVERIFY(!h.FileChangesNeedSaving());
    // Nothing named like a temporary is left beside the saved file.
    QVERIFY(LeftoverTemporaries(m.Dir.path()).isEmpty());

    {
        SqliteFile file(path, SqliteFile::Mode::ReadOnly);
        QVERIFY(file.IsOpen());
        const auto columns = [&](const QString& Table) {
            QStringList out;
            // table_info gives the column name in field 1 and the declared type in field 2.
            SqliteFile::Statement q(file, QStringLiteral("PRAGMA table_info(\"%1\")").arg(Table));
            while (q.Next())
                out << q.Text(1) + " " + q.Text(2);
            return out;
        };
        QCOMPARE(columns("Settings"), (QStringList{"Tag INTEGER", "Name TEXT", "Value INTEGER"}));
        QCOMPARE(columns("Properties"), (QStringList{"Notes TEXT", "SWVersion TEXT", "UserUnits TEXT"}));

        // Ordered by rowid, so the p-th row must hold Tag p and the model's name and value for p.
        SqliteFile::Statement settings(file, QStringLiteral("SELECT \"Tag\", \"Name\", \"Value\" FROM \"Settings\" ORDER BY rowid"));
        int p = 0;
        for (; settings.Next(); ++p) {
            QCOMPARE(settings.Integer(0), qint64(p));
            QCOMPARE(settings.Text(1), h.ParamName(p));
            QCOMPARE(settings.Integer(2), qint64(h.ParamValue(p)));
        }
        // An empty error text shows the loop ended because the rows ran out, not because a step
        // failed.
        QCOMPARE(settings.ErrorText(), QString());
        QCOMPARE(p, h.ParamCount());

        SqliteFile::Statement properties(file, QStringLiteral("SELECT \"Notes\", \"SWVersion\", \"UserUnits\" FROM \"Properties\""));
        QVERIFY(properties.Next());
        QCOMPARE(properties.Text(0), notes);
        // SWVersion is the program's version written as major.minor.patch.
        QCOMPARE(properties.Text(1), QStringLiteral("%1.%2.%3")
                                         .arg(VANTELO_VERSION_MAJOR)
                                         .arg(VANTELO_VERSION_MINOR)
                                         .arg(VANTELO_VERSION_PATCH));
        QCOMPARE(properties.Text(2), QStringLiteral("Inches"));
        // Properties holds exactly one row.
        QVERIFY(!properties.Next());
    }
    // The sqlite3 shell, a reader we did not write, finds the file sound and the same.
    QCOMPARE(ModelFixture::ReadSqlite(path, QStringLiteral("PRAGMA integrity_check; "
                                                           "SELECT \"Value\", typeof(\"Value\") FROM \"Settings\" WHERE rowid IN (30, 46); "
                                                           "SELECT \"UserUnits\" FROM \"Properties\";")),
             QStringLiteral("ok\n3000|integer\n-7|integer\nInches\n"));

    LoadedModel other;
    QCOMPARE(other.Halvo->OpenFile(path), ClassHalvo::Loaded);
    // Parameter 0 is never taken from a file, so the comparison starts at tag 1.
    QCOMPARE(Values(*other.Halvo).mid(1), Values(h).mid(1));
    QCOMPARE(other.Halvo->FileNotes(), notes);
    // A freshly opened file needs no saving.
    QVERIFY(!other.Halvo->FileChangesNeedSaving());
}

void TestClassHalvoFile::SaveWritesABlankForEmptyNotes()
{
    LoadedModel m;
    const QString path = m.Dir.filePath(QStringLiteral("blank.hvr"));
    // Empty notes are saved as one space, and the model's own notes become that space as well.
    QCOMPARE(m.Halvo->SaveFile(path), false);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral(" "));
    LoadedModel other;
    QCOMPARE(other.Halvo->OpenFile(path), ClassHalvo::Loaded);
    QCOMPARE(other.Halvo->FileNotes(), QStringLiteral(" "));
}

void TestClassHalvoFile::SaveKeepsTheFilesIdentity_data()
{
    QTest::addColumn<int>("Mode"); // of the file replaced; -1: none
    QTest::addColumn<bool>("ThroughLink");
    QTest::newRow("new file") << -1 << false;
    QTest::newRow("0600") << 0600 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("through a link") << 0600 << true;
    // The link points at no file yet, so saving creates the target through it.
    QTest::newRow("through a link to no file yet") << -1 << true;
}

void TestClassHalvoFile::SaveKeepsTheFilesIdentity()
{
    QFETCH(int, Mode);
    QFETCH(bool, ThroughLink);
    LoadedModel m;
    QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("real")));
    const QString target = m.Dir.filePath(QStringLiteral("real/set.hvr"));
    const QString link = m.Dir.filePath(QStringLiteral("link.hvr"));
    if (Mode >= 0) {
        QCOMPARE(ModelFixture::WriteSqlite(target, ParameterFileSql(91, 91)), QString());
        // The mode of the file being replaced must survive the save.
        QVERIFY(SetMode(target, Mode));
    }
    if (ThroughLink)
        QVERIFY(QFile::link(QStringLiteral("real/set.hvr"), link));

    m.Halvo->SetParamValue(40, 1234);
    // The save goes through the link when there is one, so the link must be followed rather than
    // replaced.
    QCOMPARE(m.Halvo->SaveFile(ThroughLink ? link : target), false);

    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new file gets 0666 minus the umask, as an ordinary create would; for example, umask 022
    // gives 0644.
    QCOMPARE(ModeOf(target), Mode >= 0 ? Mode : int(0666 & ~mask));
    if (ThroughLink)
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // Temporaries are made beside the target, in real/, so that is the folder checked.
    QVERIFY(LeftoverTemporaries(m.Dir.filePath(QStringLiteral("real"))).isEmpty());
    LoadedModel other;
    QCOMPARE(other.Halvo->OpenFile(target), ClassHalvo::Loaded);
    QCOMPARE(other.Halvo->ParamValue(40), 1234);
}

// A writer killed in the middle of its work left a hot journal, or commits not
// yet copied back from its -wal file, beside a parameter file. Saving over the
// file replaces it whole: what the writer left belongs to the file replaced,
// and no later reader, ours or another program, may fold it into the new one.
void TestClassHalvoFile::SaveOverWhatAKilledWriterLeft_data()
{
    QTest::addColumn<QString>("Writer"); // SQL the writer runs before it is killed
    QTest::addColumn<bool>("ThroughLink");
    const QString changes = QStringLiteral("UPDATE \"Settings\" SET \"Value\" = 3333 WHERE rowid = 29; "
                                           "UPDATE \"Properties\" SET \"Notes\" = 'LEFT BEHIND';");
    // The writer's transaction reaches the file and is left uncommitted with its journal, which
    // becomes hot once the writer is killed.
    QTest::newRow("a hot journal") << ModelFixture::SpilledTransactionSql(changes) << false;
    QTest::newRow("a hot journal, saved through a link") << ModelFixture::SpilledTransactionSql(changes) << true;
    // With automatic checkpoints off, the committed changes stay in the -wal file when the writer
    // dies.
    QTest::newRow("commits left in the -wal file")
        << QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ") + changes << false;
}

void TestClassHalvoFile::SaveOverWhatAKilledWriterLeft()
{
    QFETCH(QString, Writer);
    QFETCH(bool, ThroughLink);
    LoadedModel m;
    QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("real")));
    const QDir folder(m.Dir.filePath(QStringLiteral("real")));
    const QString target = folder.filePath(QStringLiteral("set.hvr"));
    const QString link = m.Dir.filePath(QStringLiteral("link.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(target, ParameterFileSql(91, 91)), QString());
    if (ThroughLink)
        QVERIFY(QFile::link(QStringLiteral("real/set.hvr"), link));
    // Hidden and system entries are listed too, so -journal, -wal and -shm files are seen.
    const auto beside = [&] {
        return folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    {
        ModelFixture::SqliteSession writer(target);
        QCOMPARE(writer.Run(Writer), QString());
        // Killed inside its own block, so the session object is gone before the save.
        writer.Kill();
    }
    // The writer left at least one file beside set.hvr.
    QVERIFY2(beside().size() > 1, qPrintable(beside().join(' ')));

    // Tag 28 is rowid 29, the same row the writer set to 3333, so reading 2222 back shows that the
    // leftovers were not folded in.
    m.Halvo->SetParamValue(28, 2222);
    m.Halvo->SetFileNotes(QStringLiteral("saved"));
    QCOMPARE(m.Halvo->SaveFile(ThroughLink ? link : target), false);
    // Only the saved file remains; the journal, or the -wal and -shm files, went with the file
    // they belonged to.
    QCOMPARE(beside(), QStringList{QStringLiteral("set.hvr")});

    LoadedModel other;
    QString error;
    QCOMPARE(other.Halvo->OpenFile(target, &error), ClassHalvo::Loaded);
    // Opening the saved file reports no error either.
    QCOMPARE(error, QString());
    QCOMPARE(other.Halvo->ParamValue(28), 2222);
    QCOMPARE(other.Halvo->FileNotes(), QStringLiteral("saved"));
    // A separate reader finds the file sound and sees the same values.
    QCOMPARE(ModelFixture::ReadSqlite(target, QStringLiteral("PRAGMA integrity_check; "
                                                             "SELECT \"Value\" FROM \"Settings\" WHERE rowid = 29; "
                                                             "SELECT \"Notes\" FROM \"Properties\";")),
             QStringLiteral("ok\n2222\nsaved\n"));
}

// The other program keeps its transaction and everything it commits after the
// refused save; the new values reach no file.
void TestClassHalvoFile::SaveRefusesAFileAnotherProgramWrites_data()
{
    QTest::addColumn<QString>("Writer"); // SQL the other program runs and stays open after
    QTest::addColumn<QString>("Commit"); // how it ends what it holds

    const QString changes = QStringLiteral("UPDATE \"Settings\" SET \"Value\" = 3333 WHERE rowid = 29; "
                                           "UPDATE \"Properties\" SET \"Notes\" = 'THEIRS';");
    const QString wal = QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ");
    QTest::newRow("a rollback writer with a spilled transaction")
        << ModelFixture::SpilledTransactionSql(changes) << QStringLiteral("COMMIT;");
    QTest::newRow("a rollback writer with a transaction in its cache")
        << QStringLiteral("BEGIN IMMEDIATE; ") + changes << QStringLiteral("COMMIT;");
    QTest::newRow("a WAL writer with a transaction")
        << wal + QStringLiteral("BEGIN IMMEDIATE; ") + changes << QStringLiteral("COMMIT;");
    // This WAL writer has committed and holds no transaction, yet with its connection still open
    // the save is refused; with nothing held, Commit is empty.
    QTest::newRow("a WAL writer between transactions") << wal + changes << QString();
}

void TestClassHalvoFile::SaveRefusesAFileAnotherProgramWrites()
{
    QFETCH(QString, Writer);
    QFETCH(QString, Commit);
    LoadedModel m;
    const QString path = m.Dir.filePath(QStringLiteral("set.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91)), QString());
    ModelFixture::SqliteSession writer(path);
    QCOMPARE(writer.Run(Writer), QString());
    // The file's bytes at the moment of the save attempt; the refused save must leave them as they
    // are.
    const QByteArray held = Bytes(path);

    m.Halvo->SetParamValue(28, 2222);
    m.Halvo->SetFileNotes(QStringLiteral("ours"));
    QString error;
    QCOMPARE(m.Halvo->SaveFile(path, &error), true);
    // The message is the program's sentence, then a newline, then SQLite's own text.
    QCOMPARE(error, QStringLiteral("Another program is writing this file.\ndatabase is locked"));
    // The changes still need saving after the refusal.
    QVERIFY(m.Halvo->FileChangesNeedSaving());
    QCOMPARE(Bytes(path), held);
    QVERIFY(LeftoverTemporaries(m.Dir.path()).isEmpty());

    if (!Commit.isEmpty())
        QCOMPARE(writer.Run(Commit), QString());
    // The writer can still commit after the refused save, so the save holds no lock on the file.
    QCOMPARE(writer.Run(QStringLiteral("UPDATE \"Settings\" SET \"Value\" = 4444 WHERE rowid = 30;")), QString());
    // The file holds the writer's values for tags 28 and 29 and its notes; ours reached no file.
    QCOMPARE(ModelFixture::ReadSqlite(path, QStringLiteral("PRAGMA integrity_check; "
                                                           "SELECT \"Value\" FROM \"Settings\" WHERE rowid IN (29, 30) ORDER BY rowid; "
                                                           "SELECT \"Notes\" FROM \"Properties\";")),
             QStringLiteral("ok\n3333\n4444\nTHEIRS\n"));
}

// Root may write anything, so the check of a user without root rights stands in.
void TestClassHalvoFile::SaveRefusesAFileTheUserMayNotWrite_data()
{
    QTest::addColumn<int>("FileMode");
    QTest::addColumn<int>("FolderMode");
    QTest::addColumn<bool>("ThroughLink");
    QTest::newRow("file 0444") << 0444 << 0755 << false;
    QTest::newRow("folder 0555") << 0644 << 0555 << false;
    QTest::newRow("link to a file 0444") << 0444 << 0755 << true;
}

void TestClassHalvoFile::SaveRefusesAFileTheUserMayNotWrite()
{
    QFETCH(int, FileMode);
    QFETCH(int, FolderMode);
    QFETCH(bool, ThroughLink);
    LoadedModel m;
    FakeFileAccess access;
    const QString folder = m.Dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("locked")));
    const QString path = folder + QStringLiteral("/set.hvr");
    const QString link = m.Dir.filePath(QStringLiteral("link.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91)), QString());
    // link.hvr sits outside the locked folder and points into it.
    QVERIFY(QFile::link(path, link));
    QVERIFY(SetMode(path, FileMode));
    QVERIFY(SetMode(folder, FolderMode));
    const QByteArray before = Bytes(path);

    m.Halvo->SetParamValue(40, 1234);
    // The save is refused whether the file or its folder lacks write rights, and whether it is
    // reached by path or by link.
    QCOMPARE(m.Halvo->SaveFile(ThroughLink ? link : path), true);
    QVERIFY(m.Halvo->FileChangesNeedSaving());
    // The save must leave a record in the fake's Asked list.
    QVERIFY(!access.Asked.isEmpty());
    QCOMPARE(Bytes(path), before);
    // Nothing changed the modes to force the write through.
    QCOMPARE(ModeOf(path), FileMode);
    QCOMPARE(ModeOf(folder), FolderMode);
    // The link was not replaced by a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(LeftoverTemporaries(folder).isEmpty());
    // Write rights are given back so the temporary folder can be removed.
    QVERIFY(SetMode(folder, 0755));
}

void TestClassHalvoFile::FailedSaveKeepsTheOldFileAndTheMark_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("no such folder") << "missing/set.hvr";
    // folder.hvr is a non-empty folder at the target name.
    QTest::newRow("a folder in the way") << "folder.hvr";
    QTest::newRow("a FIFO in the way") << "fifo.hvr";
}

void TestClassHalvoFile::FailedSaveKeepsTheOldFileAndTheMark()
{
    QFETCH(QString, Name);
    LoadedModel m;
    // Both obstacles are made for every row, and each row saves to just one of them.
    QVERIFY(QDir(m.Dir.path()).mkpath(QStringLiteral("folder.hvr/inside")));
    QVERIFY(MakeFifo(m.Dir.filePath(QStringLiteral("fifo.hvr"))));
    m.Halvo->SetParamValue(40, 5);
    QCOMPARE(m.Halvo->SaveFile(m.Dir.filePath(Name)), true);
    QVERIFY(m.Halvo->FileChangesNeedSaving());
    // The folder and its content are still there.
    QVERIFY(QFileInfo(m.Dir.filePath(QStringLiteral("folder.hvr/inside"))).isDir());
    struct stat fifo = {};
    // The FIFO is still a FIFO, not replaced by a regular file.
    QVERIFY(::stat(QFile::encodeName(m.Dir.filePath(QStringLiteral("fifo.hvr"))).constData(), &fifo) == 0
            && S_ISFIFO(fifo.st_mode));
    QVERIFY(LeftoverTemporaries(m.Dir.path()).isEmpty());
}

void TestClassHalvoFile::OpenCounts_data()
{
    QTest::addColumn<QString>("Sql");
    QTest::addColumn<int>("Count"); // the file's row 12
    QTest::addColumn<int>("Result");

    QTest::newRow("same count") << ParameterFileSql(91, 91) << 91 << int(ClassHalvo::Loaded);
    QTest::newRow("fewer: 50 of 91") << ParameterFileSql(50, 50) << 50 << int(ClassHalvo::Loaded);
    // A file of 100 rows fills all 91 parameters but reports NotAllLoaded, since its count exceeds
    // the model's.
    QTest::newRow("more: 100 of 91") << ParameterFileSql(100, 100) << 100 << int(ClassHalvo::NotAllLoaded);
    // The count is 50, so rows 50 and up are never read, and their NULL values cause no error.
    QTest::newRow("fewer, rows beyond the count are not read")
        << ParameterFileSql(60, 50, "UPDATE \"Settings\" SET \"Value\" = NULL WHERE rowid > 50;") << 50 << int(ClassHalvo::Loaded);
    // Thirteen rows are the fewest that can hold the count in row 12.
    QTest::newRow("thirteen rows") << ParameterFileSql(13, 13) << 13 << int(ClassHalvo::Loaded);
    // Row 99 could not be read at all (a value beyond the length bound).
    QTest::newRow("rows beyond the used ones are never read")
        << ParameterFileSql(100, 100, "UPDATE \"Settings\" SET \"Value\" = printf('%.*c', 2000000, 'x') WHERE rowid = 100;")
        << 100 << int(ClassHalvo::NotAllLoaded);
    // Values go by row position, so reversing the tags and giving every row the same name changes
    // nothing.
    QTest::newRow("tags and names do not matter")
        << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Tag\" = 90 - \"Tag\", \"Name\" = 'x';") << 91 << int(ClassHalvo::Loaded);
}

void TestClassHalvoFile::OpenCounts()
{
    QFETCH(QString, Sql);
    QFETCH(int, Count);
    QFETCH(int, Result);
    // For a count of 50, tags 1..49 come from the file, and tags 50..90 keep their values.
    const int loadedUpTo = std::min(Count, 91); // parameters 1 .. loadedUpTo - 1 come from the file

    LoadedModel m;
    const QList<qint32> before = Values(*m.Halvo);
    const QString path = m.Dir.filePath(QStringLiteral("count.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, Sql), QString());
    QCOMPARE(int(m.Halvo->OpenFile(path)), Result);

    const ClassHalvo& h = *m.Halvo;
    // Parameter 0 is never loaded.
    QCOMPARE(h.ParamValue(0), before[0]);
    for (int p = 1; p < h.ParamCount(); ++p) {
        // Row 12's file value is the count itself, not 1012.
        const qint32 fileValue = p == 12 ? Count : 1000 + p;
        const qint32 expected = p < loadedUpTo ? Loaded(h, p, fileValue) : before[p];
        QVERIFY2(h.ParamValue(p) == expected, qPrintable(QStringLiteral("parameter %1: %2").arg(p).arg(h.ParamValue(p))));
    }
    // Clamped into the limits: 48 is 10..20, 39 is 0..2.
    if (loadedUpTo > 48) {
        // The file values 1048 and 1039 land at the top of their limits.
        QCOMPARE(h.ParamValue(48), 20);
        QCOMPARE(h.ParamValue(39), 2);
    }
    // Every row here takes its notes from the file.
    QCOMPARE(h.FileNotes(), QStringLiteral("notes from the file"));
    QVERIFY(!h.FileChangesNeedSaving());
    // The model keeps its own 91 parameters, whatever the file's count.
    QCOMPARE(h.ParamCount(), 91);
}

void TestClassHalvoFile::OpenFailures_data()
{
    QTest::addColumn<QString>("Sql"); // empty: no file; "fifo"; "device"; "bytes:" and the file's bytes,
                                      // "head:N" the first N bytes of a valid file; "unreadable" a
                                      // valid file the user may not read; "wal:" and SQL, a WAL file
                                      // in a folder the user may not write
    QTest::addColumn<QString>("Expected"); // the whole message; %path stands for the file's path

    // These three build the exact messages; for example, badValue.arg(40) is the text for rowid
    // 41.
    const QString notATable = QStringLiteral("\"%1\" is not a table of the file.");
    const QString badValue = QStringLiteral("Table \"Settings\", row %1: the value is empty or not a valid number.");
    const QString badCount = QStringLiteral("Table \"Settings\", row 12: the parameter count is empty or not a valid number.");
    // %path is replaced by the real path in the check below.
    QTest::newRow("missing") << QString() << QStringLiteral("The file \"%path\" does not exist.");
    // The engine's own text, as the first statement on the file gives it, and nothing else.
    QTest::newRow("not SQLite") << "bytes:Standard Jet DB" << QStringLiteral("file is not a database");
    QTest::newRow("plain text") << "bytes:Tag;Name;Value\n0;P0;0\n" << QStringLiteral("file is not a database");
    // A valid file cut to its first 100 bytes keeps SQLite's header and nothing after it.
    QTest::newRow("cut after the header") << "head:100" << QStringLiteral("database disk image is malformed");
    QTest::newRow("cut inside the first page") << "head:1000" << QStringLiteral("database disk image is malformed");
    // SQLite treats a zero-length file as an empty database, so the failure comes from the missing
    // Settings table.
    QTest::newRow("empty") << "bytes:" << notATable.arg("Settings");
    QTest::newRow("a FIFO") << "fifo" << QStringLiteral("\"%path\" is not a regular file.");
    QTest::newRow("a device") << "device" << QStringLiteral("\"%path\" is not a regular file.");
    // Read, never run: the views would run without end or until the disk is full; a
    // virtual table or a computed field would run code of the file as well.
    QTest::newRow("Settings a recursive view")
        << ParameterFileSql(91, 91, EndlessView("Settings", "x AS rowid, 91 AS Value")) << notATable.arg("Settings");
    QTest::newRow("Properties an endless view")
        << ParameterFileSql(91, 91, EndlessView("Properties", "'n' AS Notes", "WHERE x < 0"))
        << notATable.arg("Properties");
    // This joins four copies of Settings, with a 100000-byte blob on each row, and sorts by the
    // blob.
    QTest::newRow("Settings a cross join of blobs")
        << ParameterFileSql(91, 91, "ALTER TABLE \"Settings\" RENAME TO \"S\"; CREATE VIEW \"Settings\" AS "
                                    "SELECT a.rowid AS rowid, a.Value AS Value, zeroblob(100000) AS Pad "
                                    "FROM S a, S b, S c, S d ORDER BY Pad;")
        << notATable.arg("Settings");
    // An fts5 table holding the same rows is refused by its kind, with the same message as a
    // missing table.
    QTest::newRow("Settings a virtual table")
        << ParameterFileSql(91, 91, "ALTER TABLE \"Settings\" RENAME TO \"S\"; "
                                    "CREATE VIRTUAL TABLE \"Settings\" USING fts5(Tag, Name, Value); "
                                    "INSERT INTO \"Settings\" SELECT Tag, Name, Value FROM S;")
        << notATable.arg("Settings");
    // The computed Value gets its own message rather than being read.
    QTest::newRow("Value computed on reading")
        << ParameterFileSql(91, 91, "ALTER TABLE \"Settings\" RENAME TO \"S\"; CREATE TABLE \"Settings\" "
                                    "(\"Tag\" INTEGER, \"Name\" TEXT, \"Raw\" INTEGER, "
                                    "\"Value\" INTEGER AS (\"Raw\" + 0)); "
                                    "INSERT INTO \"Settings\" (\"Tag\", \"Name\", \"Raw\") SELECT * FROM S;")
        << QStringLiteral("Table \"Settings\" has a computed column.");
    // Notes over SQLite's length bound fail inside SQLite, with its own text.
    QTest::newRow("notes beyond the length bound")
        << ParameterFileSql(91, 91, "UPDATE \"Properties\" SET \"Notes\" = printf('%.*c', 2000000, 'x');")
        << QStringLiteral("string or blob too big");
    QTest::newRow("no Properties table") << ParameterFileSql(91, 91, "DROP TABLE \"Properties\";")
                                         << notATable.arg("Properties");
    QTest::newRow("no Settings table") << ParameterFileSql(91, 91, "DROP TABLE \"Settings\";")
                                       << notATable.arg("Settings");
    QTest::newRow("no Value field") << ParameterFileSql(91, 91, "ALTER TABLE \"Settings\" DROP COLUMN \"Value\";")
                                    << QStringLiteral("no such column: Value");
    QTest::newRow("no Notes field") << ParameterFileSql(91, 91, "ALTER TABLE \"Properties\" DROP COLUMN \"Notes\";")
                                    << QStringLiteral("no such column: Notes");
    // Rowid 91 is the last row read for a count of 91, and it is reported as row 90.
    QTest::newRow("NULL value, last row read")
        << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = NULL WHERE rowid = 91;") << badValue.arg(90);
    QTest::newRow("NULL count") << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = NULL WHERE rowid = 13;")
                                << badCount;
    QTest::newRow("NULL notes") << ParameterFileSql(91, 91, "UPDATE \"Properties\" SET \"Notes\" = NULL;")
                                << QStringLiteral("Table \"Properties\": the notes are empty or not text.");
    QTest::newRow("no Properties row") << ParameterFileSql(91, 91, "DELETE FROM \"Properties\";")
                                       << QStringLiteral("Table \"Properties\" has no row.");
    // 40 rows cannot cover a count of 50.
    QTest::newRow("too few rows for the count")
        << ParameterFileSql(40, 50) << QStringLiteral("Table \"Settings\" has 40 rows, fewer than its count 50.");
    QTest::newRow("twelve rows") << ParameterFileSql(12, 12)
                                 << QStringLiteral("Table \"Settings\" has 12 rows; at least 13 are needed.");
    QTest::newRow("fraction") << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = 2.5 WHERE rowid = 41;")
                              << badValue.arg(40);
    QTest::newRow("text value") << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = 'ten' WHERE rowid = 41;")
                                << badValue.arg(40);
    // 2147483648 is one past the largest qint32.
    QTest::newRow("beyond 32 bits")
        << ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = 2147483648 WHERE rowid = 41;")
        << badValue.arg(40);
    QTest::newRow("count beyond 16 bits") << ParameterFileSql(91, 40000) << badCount;
    // The program's sentence comes first, then a newline, then SQLite's text.
    QTest::newRow("a file the user may not read")
        << "unreadable" << QStringLiteral("You are not allowed to read this file.\nunable to open database file");
    // The message names the file's recent changes kept beside it and a folder that cannot be
    // written, then SQLite's text.
    QTest::newRow("WAL, no -shm, folder read-only")
        << "wal:" + ParameterFileSql(91, 91)
        << QStringLiteral("This file's recent changes are kept beside it, and its folder cannot be written.\n"
                          "unable to open database file");
}

void TestClassHalvoFile::OpenFailures()
{
    QFETCH(QString, Sql);
    QFETCH(QString, Expected);

    LoadedModel m;
    m.Connection.Open = true;
    // This write is sent before the open and then cleared, so the check below sees only what the
    // failed open did.
    m.Halvo->SetParamValue(40, 77); // sent before the open; not part of what is checked
    m.Connection.Calls.clear();
    // The failed open must leave these notes and values alone.
    m.Halvo->SetFileNotes(QStringLiteral("kept"));
    const QList<qint32> before = Values(*m.Halvo);

    QString path = m.Dir.filePath(QStringLiteral("broken.hvr"));
    if (Sql.startsWith(QStringLiteral("bytes:")) || Sql.startsWith(QStringLiteral("head:"))) {
        // After "bytes:" the text is written as the file's content; after "head:" it is the number
        // of bytes to keep.
        QByteArray bytes = Sql.section(QLatin1Char(':'), 1).toUtf8();
        if (Sql.startsWith(QStringLiteral("head:"))) {
            const QString whole = m.Dir.filePath(QStringLiteral("whole.hvr"));
            QCOMPARE(ModelFixture::WriteSqlite(whole, ParameterFileSql(91, 91)), QString());
            // Takes the first N bytes of a whole valid parameter file, so the cut lands inside a
            // real SQLite file.
            bytes = Bytes(whole).left(bytes.toInt());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (Sql == QStringLiteral("fifo")) {
        QVERIFY(MakeFifo(path));
    } else if (Sql == QStringLiteral("device")) {
        // /dev/zero exists and can be read, but it is not a regular file.
        path = QStringLiteral("/dev/zero");
    } else if (Sql == QStringLiteral("unreadable")) {
        QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91)), QString());
        // Mode 0 leaves the file readable only with root's rights, which are put aside below.
        QVERIFY(SetMode(path, 0));
    } else if (Sql.startsWith(QStringLiteral("wal:"))) {
        QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("wal")));
        path = m.Dir.filePath(QStringLiteral("wal/broken.hvr"));
        // The last connection to close folds the -wal file back and removes it and the -shm.
        QCOMPARE(ModelFixture::WriteSqlite(path, Sql.mid(4) + QStringLiteral("PRAGMA journal_mode = WAL;")), QString());
        // Only the main file remains, so the reader would have to create the -shm file itself.
        QCOMPARE(QDir(m.Dir.filePath(QStringLiteral("wal"))).entryList(QDir::Files), QStringList{"broken.hvr"});
    } else if (!Sql.isEmpty()) {
        QCOMPARE(ModelFixture::WriteSqlite(path, Sql), QString());
    }

    // The watch starts after the file is written, so only the open counts.
    ModelFixture::CreationWatch sqliteTemp(ModelFixture::OwnSqliteTempFolder());
    QString error;
    {
        // Both guards are destroyed at the end of this block, before the checks below.
        std::unique_ptr<ModelFixture::WithoutRootsFileRights> user;
        std::unique_ptr<ModelFixture::ReadOnlyFolder> readOnly;
        if (Sql == QStringLiteral("unreadable")) {
            user = std::make_unique<ModelFixture::WithoutRootsFileRights>();
            if (!user->Error().isEmpty())
                QSKIP(qPrintable(QStringLiteral("root's rights cannot be put aside here: ") + user->Error()));
        } else if (Sql.startsWith(QStringLiteral("wal:"))) {
            readOnly = std::make_unique<ModelFixture::ReadOnlyFolder>(QFileInfo(path).absolutePath());
            if (!readOnly->Error().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no read-only folder here: ") + readOnly->Error()));
        }
        // Every row must give NotRead.
        QCOMPARE(m.Halvo->OpenFile(path, &error), ClassHalvo::NotRead);
    }
    QVERIFY(!sqliteTemp.SawCreation());
    // A failed open changes no value, no notes, no pending flag and no connection call.
    QCOMPARE(Values(*m.Halvo), before);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("kept"));
    QVERIFY(!m.Halvo->WriteAllPending());
    QCOMPARE(m.Connection.Calls, QStringList());
    // The model shows nothing; the window shows the text.
    QCOMPARE(error, QString(Expected).replace(QStringLiteral("%path"), path));
    if (Sql.isEmpty())
        QVERIFY(!QFile::exists(path)); // reading never creates the file
}

// Another tool may declare the fields as Integer, Long, Text and Memo: a Memo field
// stores a note that reads as a number as that number, and SQLite's text of it
// is what comes back ("1.50" is stored as 1.5 and reads "1.5").
void TestClassHalvoFile::NotesInTheirTextForm_data()
{
    QTest::addColumn<QString>("Type");
    QTest::addColumn<QString>("Stored"); // an SQL literal
    QTest::addColumn<QString>("Expected"); // null: refused

    // Memo contains no type word SQLite recognises, so the column has numeric affinity: '42' is
    // stored as the integer 42, and '1.50' as the real 1.5.
    QTest::newRow("Memo, a whole number") << "Memo" << "'42'" << QStringLiteral("42");
    QTest::newRow("Memo, a decimal number") << "Memo" << "'1.50'" << QStringLiteral("1.5");
    QTest::newRow("Memo, text") << "Memo" << "'42 units'" << QStringLiteral("42 units");
    QTest::newRow("Memo, NULL") << "Memo" << "NULL" << QString();
    // A blob is refused as notes, like NULL.
    QTest::newRow("Memo, a blob") << "Memo" << "x'3432'" << QString();
    // TEXT affinity keeps '1.50' as written.
    QTest::newRow("TEXT, a decimal number") << "TEXT" << "'1.50'" << QStringLiteral("1.50");
    // With no declared type, the real 1.25 stays a real and reads back as "1.25".
    QTest::newRow("no type, a real") << "" << "1.25" << QStringLiteral("1.25");
}

void TestClassHalvoFile::NotesInTheirTextForm()
{
    QFETCH(QString, Type);
    QFETCH(QString, Stored);
    QFETCH(QString, Expected);
    LoadedModel m;
    m.Halvo->SetFileNotes(QStringLiteral("kept"));
    const QString path = m.Dir.filePath(QStringLiteral("notes.hvr"));
    // Properties is rebuilt with the row's type on the notes column and the row's literal as its
    // one value.
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91, QStringLiteral(
                 "DROP TABLE \"Properties\"; CREATE TABLE \"Properties\" (\"Notes\" %1, \"SWVersion\" Text, "
                 "\"UserUnits\" Text); INSERT INTO \"Properties\" VALUES (%2, '1.0.0', 'Inches');").arg(Type, Stored))),
             QString());
    QString error;
    // A null Expected marks a row that must be refused; the notes then stay "kept".
    if (Expected.isNull()) {
        QCOMPARE(m.Halvo->OpenFile(path, &error), ClassHalvo::NotRead);
        QVERIFY2(error.contains(QStringLiteral("notes are empty or not text")), qPrintable(error));
        QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("kept"));
    } else {
        QCOMPARE(m.Halvo->OpenFile(path, &error), ClassHalvo::Loaded);
        // The notes come back as SQLite's text of the stored value.
        QCOMPARE(m.Halvo->FileNotes(), Expected);
    }
}

// Without this, the missing growth of the temporary folder above would prove nothing.
void TestClassHalvoFile::TheTemporaryFolderWatchSeesSqlite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sort.db"));
    QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("CREATE TABLE t (x INTEGER);")), QString());
    SqliteFile file(path, SqliteFile::Mode::Create);
    QVERIFY(file.IsOpen());
    ModelFixture::CreationWatch sqliteTemp(ModelFixture::OwnSqliteTempFolder());
    // A 10-page cache cannot hold the sort of 200000 random rows, so SQLite sorts through a
    // temporary file, and the watch must see it.
    QCOMPARE(file.Execute(QStringLiteral("PRAGMA cache_size = 10")), QString());
    SqliteFile::Statement q(file, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                                                 "SELECT x, randomblob(50) FROM c ORDER BY random()"));
    // The first row comes only after the whole sort, so this Next forces the spill.
    QVERIFY2(q.Next(), qPrintable(q.ErrorText()));
    QVERIFY(sqliteTemp.SawCreation());
}

// Reading leaves nothing beside the file, and odd names reach the file
// unchanged. A file in WAL mode gets the -wal and -shm files that any reader
// of it makes, named after it.
void TestClassHalvoFile::ReadingLeavesNothingBeside_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("ThroughLink");
    QTest::addColumn<bool>("Wal");
    QTest::newRow("plain") << "set.hvr" << false << false;
    // These characters carry meaning in a file URI (#, ?, & and % escapes), so the name must be
    // used as it stands.
    QTest::newRow("characters of a URI") << "a #1?x=2&y %41%.hvr" << false << false;
    // Letters beyond ASCII must reach the file system unchanged.
    QTest::newRow("beyond ASCII") << QStringLiteral("Zähler ø.hvr") << false << false;
    QTest::newRow("through a link") << "set.hvr" << true << false;
    // The WAL row checks that the -wal and -shm files are named after the odd name itself.
    QTest::newRow("WAL mode, characters of a URI") << "a #1?x=2&y %41%.hvr" << false << true;
}

void TestClassHalvoFile::ReadingLeavesNothingBeside()
{
    QFETCH(QString, Name);
    QFETCH(bool, ThroughLink);
    QFETCH(bool, Wal);
    LoadedModel m;
    QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("files")));
    const QString folder = m.Dir.filePath(QStringLiteral("files"));
    const QString path = folder + QLatin1Char('/') + Name;
    QCOMPARE(ModelFixture::WriteSqlite(path, (Wal ? QStringLiteral("PRAGMA journal_mode = WAL;") : QString())
                                                 + ParameterFileSql(91, 91)),
             QString());
    QString opened = path;
    if (ThroughLink) {
        opened = folder + QStringLiteral("/link.hvr");
        QVERIFY(QFile::link(Name, opened));
    }
    // Lists everything in the folder before the read, including the link and any hidden or system
    // entries.
    QStringList expected = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(expected.contains(Name));
    const QByteArray bytes = Bytes(path);
    // Bytes 18 and 19 of an SQLite header are the write and read format versions: 1 for a rollback
    // journal and 2 for WAL, confirming the file's mode.
    QCOMPARE(bytes.mid(18, 2), Wal ? QByteArray("\x02\x02") : QByteArray("\x01\x01"));
    if (Wal) {
        // A WAL read adds these two files, and the list is sorted to match entryList's name order.
        expected << Name + QStringLiteral("-shm") << Name + QStringLiteral("-wal");
        expected.sort();
    }

    QCOMPARE(m.Halvo->OpenFile(opened), ClassHalvo::Loaded);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("notes from the file"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
    // Reading changed no byte of the file.
    QCOMPARE(Bytes(path), bytes);
}

// A file in WAL mode whose last commits still sit in its -wal file, while the
// process that wrote them keeps it open.
void TestClassHalvoFile::ReadsWhatWasLastCommitted_data()
{
    QTest::addColumn<QString>("Pending"); // SQL left uncommitted by the writer
    QTest::addColumn<bool>("WalUnreadable"); // read from a copy whose -wal file cannot be read

    // The writer's commits stay in the -wal file, with no transaction pending.
    QTest::newRow("committed") << QString() << false;
    // Enough changed with a tiny cache that uncommitted pages reach the -wal file too.
    QTest::newRow("a writer holding a transaction")
        << "PRAGMA cache_size = 2; BEGIN; UPDATE \"Properties\" SET \"Notes\" = 'uncommitted'; "
           "UPDATE \"Settings\" SET \"Value\" = 999, \"Name\" = printf('%.*c', 2000, 'y');"
        << false;
    // The writer's commits sit in a -wal file that the copy cannot reach.
    QTest::newRow("-wal file unreadable") << QString() << true;
}

void TestClassHalvoFile::ReadsWhatWasLastCommitted()
{
    QFETCH(QString, Pending);
    QFETCH(bool, WalUnreadable);
    LoadedModel m;
    QString path = m.Dir.filePath(QStringLiteral("w.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("PRAGMA journal_mode = WAL;") + ParameterFileSql(91, 91)),
             QString());
    ModelFixture::SqliteSession writer(path);
    // With automatic checkpoints off, the committed notes and rowid 21, which is tag 20, stay in
    // the -wal file and out of the main file.
    QCOMPARE(writer.Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; "
                                       "UPDATE \"Properties\" SET \"Notes\" = 'new notes'; "
                                       "UPDATE \"Settings\" SET \"Value\" = 1234 WHERE rowid = 21;")),
             QString());
    if (!Pending.isEmpty())
        QCOMPARE(writer.Run(Pending), QString());
    // The -wal file holds data, so the main file alone is out of date.
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    if (WalUnreadable) {
        QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("copy")));
        // Only the main file is copied; its latest commits stay behind in the first -wal file.
        const QString copy = m.Dir.filePath(QStringLiteral("copy/w.hvr"));
        QVERIFY(QFile::copy(path, copy));
        // A folder named w.hvr-wal sits where the copy's -wal file would be, so no -wal file can
        // be read.
        QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("copy/w.hvr-wal")));
        path = copy;
    }

    m.Halvo->SetFileNotes(QStringLiteral("kept"));
    QString error;
    const ClassHalvo::OpenResult result = m.Halvo->OpenFile(path, &error);
    if (WalUnreadable) {
        // Refused, not read as it was before its last commits.
        QCOMPARE(result, ClassHalvo::NotRead);
        // Only SQLite's own text comes back here, with no sentence of the program's before it.
        QCOMPARE(error, QStringLiteral("unable to open database file"));
        // The notes stay "kept", so nothing of the file was taken.
        QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("kept"));
        return;
    }
    QCOMPARE(result, ClassHalvo::Loaded);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("new notes"));
    // Tag 20's committed value comes from the -wal file.
    QCOMPARE(m.Halvo->ParamValue(20), 1234);
    // Tag 21 keeps the file's 1021; the held transaction's 999 is never read.
    QCOMPARE(m.Halvo->ParamValue(21), 1021);
}

// Another program writes a file in a rollback journal: parameter 28 and the
// notes changed, then enough more that its uncommitted pages reach the file.
// Those are never read: while it holds the file, or after it was killed and
// left its journal hot, the file is refused and the model keeps its values.
void TestClassHalvoFile::RefusesAFileBeingWritten_data()
{
    QTest::addColumn<bool>("Spilled"); // the transaction reached the file
    QTest::addColumn<bool>("Killed"); // the writer was killed, its journal left hot
    QTest::addColumn<bool>("ReadOnlyFolder"); // read where its journal cannot be rolled back
    QTest::addColumn<QString>("Expected"); // empty: the committed values are read

    // Both messages are the program's sentence, then a newline, then SQLite's text.
    const QString busy = QStringLiteral("Another program is writing this file.\ndatabase is locked");
    const QString hot = QStringLiteral("A program stopped while writing this file and left it half-written.\n"
                                       "attempt to write a readonly database");
    // Changes still in the writer's cache leave the file as committed, so the file is read.
    QTest::newRow("a writer holding a transaction in its cache") << false << false << false << QString();
    QTest::newRow("a writer holding a spilled transaction") << true << false << false << busy;
    QTest::newRow("a hot journal left by a killed writer") << true << true << false << hot;
    QTest::newRow("a hot journal in a read-only folder") << true << true << true << hot;
}

void TestClassHalvoFile::RefusesAFileBeingWritten()
{
    QFETCH(bool, Spilled);
    QFETCH(bool, Killed);
    QFETCH(bool, ReadOnlyFolder);
    QFETCH(QString, Expected);

    LoadedModel m;
    m.Connection.Open = true;
    QVERIFY(QDir(m.Dir.path()).mkdir(QStringLiteral("files")));
    const QString folder = m.Dir.filePath(QStringLiteral("files"));
    const QString path = folder + QStringLiteral("/set.hvr");
    const QString journal = path + QStringLiteral("-journal");
    // Tag 28, which is rowid 29, is committed as 1200 before the writer starts.
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91, "UPDATE \"Settings\" SET \"Value\" = 1200 "
                                                                      "WHERE rowid = 29;")),
             QString());
    // The committed bytes, against which a spilled transaction shows.
    const QByteArray committed = Bytes(path);

    auto writer = std::make_unique<ModelFixture::SqliteSession>(path);
    const QString changes = QStringLiteral("UPDATE \"Settings\" SET \"Value\" = 3333 WHERE rowid = 29; "
                                           "UPDATE \"Properties\" SET \"Notes\" = 'UNCOMMITTED';");
    QCOMPARE(writer->Run(Spilled ? ModelFixture::SpilledTransactionSql(changes)
                                 : QStringLiteral("BEGIN IMMEDIATE; ") + changes),
             QString());
    // Only a spilled transaction changes the main file.
    QCOMPARE(Bytes(path) != committed, Spilled);
    if (Killed)
        writer->Kill();
    // A journal file exists in every row.
    QVERIFY(QFile::exists(journal));
    const QByteArray fileBytes = Bytes(path);
    const QByteArray journalBytes = Bytes(journal);

    m.Halvo->SetFileNotes(QStringLiteral("kept"));
    const QList<qint32> before = Values(*m.Halvo);
    QString error;
    ClassHalvo::OpenResult result = ClassHalvo::NotRead;
    {
        std::unique_ptr<ModelFixture::ReadOnlyFolder> readOnly;
        if (ReadOnlyFolder) {
            readOnly = std::make_unique<ModelFixture::ReadOnlyFolder>(folder);
            if (!readOnly->Error().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no read-only folder here: ") + readOnly->Error()));
            // Shows that the folder really refuses a new file, so the journal cannot be rolled
            // back there.
            QVERIFY(!QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
        }
        result = m.Halvo->OpenFile(path, &error);
    }
    if (Expected.isEmpty()) {
        QCOMPARE(error, QString());
        QCOMPARE(result, ClassHalvo::Loaded);
        // The committed 1200 is read, not the writer's 3333.
        QCOMPARE(m.Halvo->ParamValue(28), 1200);
        QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("notes from the file"));
        return;
    }
    QCOMPARE(error, Expected);
    QCOMPARE(result, ClassHalvo::NotRead);
    QCOMPARE(Values(*m.Halvo), before);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("kept"));
    // A refused open sends nothing, even though the connection is open.
    QCOMPARE(m.Connection.Calls, QStringList());
    // Read-only: the file and the journal are as the writer left them.
    QCOMPARE(Bytes(path), fileBytes);
    // The journal is left for a writer to roll back.
    QCOMPARE(Bytes(journal), journalBytes);

    // Once the writer is gone and a connection that may write has rolled its
    // journal back, the file is read as it was last committed.
    writer.reset();
    // A connection that may write rolls the journal back on opening, and the journal then
    // disappears.
    QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("SELECT count(*) FROM \"Settings\";")), QString());
    QVERIFY(!QFile::exists(journal));
    // Now the file opens with its committed values.
    QCOMPARE(m.Halvo->OpenFile(path, &error), ClassHalvo::Loaded);
    QCOMPARE(m.Halvo->ParamValue(28), 1200);
    QCOMPARE(m.Halvo->FileNotes(), QStringLiteral("notes from the file"));
}

void TestClassHalvoFile::OpenWhileOnlineWritesTheWholeBlock_data()
{
    QTest::addColumn<int>("FileCount");
    QTest::newRow("all parameters") << 91;
    QTest::newRow("file of 50") << 50;
}

void TestClassHalvoFile::OpenWhileOnlineWritesTheWholeBlock()
{
    QFETCH(int, FileCount);

    LoadedModel m;
    // Online, the open must queue a write of every value.
    m.Connection.Open = true;
    // Values beyond a short file's reach.
    m.Halvo->SetParamValue(60, 32768);
    // Tags 60 and 80 lie beyond the 50 rows of the short file, so they keep these values.
    m.Halvo->SetParamValue(80, 65535);
    // Clears the two writes these sets sent.
    m.Connection.Calls.clear();
    const QString path = m.Dir.filePath(QStringLiteral("online.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(FileCount, FileCount)), QString());

    QCOMPARE(m.Halvo->OpenFile(path), ClassHalvo::Loaded);
    // One WriteAll is queued rather than a write per parameter.
    QVERIFY(m.Halvo->WriteAllPending());
    QCOMPARE(m.Connection.Calls, QStringList{"WriteAll"});
    // Every parameter goes with the model's value after loading, also beyond a short file.
    const QVector<qint32>& block = m.Connection.Block;
    // The block has all 91 entries, whatever the file's count.
    QCOMPARE(block.size(), 91);
    // The comparison starts at tag 1, which is the first tag a file sets.
    for (int p = 1; p < 91; ++p)
        QCOMPARE(block[p], m.Halvo->ParamValue(p));
    if (FileCount == 50) {
        // Tags the short file does not reach go out with the model's own values.
        QCOMPARE(block[60], 32768);
        QCOMPARE(block[80], 65535);
    }
}

void TestClassHalvoFile::OpenWhileOfflineSendsNothing()
{
    LoadedModel m;
    const QString path = m.Dir.filePath(QStringLiteral("offline.hvr"));
    QCOMPARE(ModelFixture::WriteSqlite(path, ParameterFileSql(91, 91)), QString());
    QCOMPARE(m.Halvo->OpenFile(path), ClassHalvo::Loaded);
    // Offline, the open queues nothing.
    QVERIFY(!m.Halvo->WriteAllPending());
    // A WriteAll already pending must survive an offline open.
    m.Halvo->SetWriteAllPending(true);
    QCOMPARE(m.Halvo->OpenFile(path), ClassHalvo::Loaded);
    QVERIFY(m.Halvo->WriteAllPending());
    // Nothing reaches the connection.
    QCOMPARE(m.Connection.Calls, QStringList());
}

QTEST_MAIN(TestClassHalvoFile)
#include "tst_ClassHalvoFile.moc"
