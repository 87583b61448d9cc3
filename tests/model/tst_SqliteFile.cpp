#include "ModelFixture.h"
#include "SqliteFile.h"

#include <QTest>

// A file opened for reading bounds whatever is asked of it, beyond the checks
// its readers make of the tables.
class TestSqliteFile : public QObject
{
    Q_OBJECT

    // A file with one stored value far beyond the length bound.
    static QString WriteBigFile(const QTemporaryDir& Dir)
    {
        const QString path = Dir.filePath(QStringLiteral("file.db"));
        const QString error = ModelFixture::WriteSqlite(path, QStringLiteral("CREATE TABLE \"T\" (\"Big\" TEXT);"
                                                                             "INSERT INTO \"T\" VALUES (printf('%.*c', 2000000, 'x'));"));
        return error.isEmpty() ? path : QString();
    }

    // The first column of Sql's first row as text; when that fails, the text
    // the reader gives instead.
    struct ReadResult
    {
        bool Read = false;
        QString Text;
    };
    static ReadResult ReadFirst(const QString& Path, const QString& Sql)
    {
        SqliteFile file(Path, SqliteFile::Mode::ReadOnly);
        if (!file.IsOpen())
            return {false, file.ErrorText()};
        SqliteFile::Statement query(file, Sql);
        return query.Next() ? ReadResult{true, query.Text(0)} : ReadResult{false, query.ErrorText()};
    }

private Q_SLOTS:
    void ReadingIsBounded_data()
    {
        QTest::addColumn<QString>("Query");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("a query without end")
            << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"
            << "interrupted";
        QTest::newRow("a value beyond the length bound") << "SELECT length(hex(zeroblob(600000)))" << "too big";
        QTest::newRow("a stored value beyond the length bound") << "SELECT length(\"Big\") FROM \"T\"" << "too big";
    }

    void ReadingIsBounded()
    {
        QFETCH(QString, Query);
        QFETCH(QString, Expected);
        QTemporaryDir dir;
        const QString path = WriteBigFile(dir);
        QVERIFY(!path.isEmpty());
        const ReadResult read = ReadFirst(path, Query);
        QVERIFY(!read.Read);
        QVERIFY2(read.Text.contains(Expected), qPrintable(read.Text));
    }

    // Commits that still sit in the -wal file of a writer that keeps the file
    // open are read, not the file as it was before them. Another program's
    // uncommitted pages in the file are never read: the file is refused with a
    // plain sentence before the engine's own text, whether the writer still
    // holds it or was killed and left its journal hot.
    void ReadsWhatWasLastCommitted_data()
    {
        QTest::addColumn<QString>("Writer"); // SQL the writer runs and holds
        QTest::addColumn<bool>("Killed");
        QTest::addColumn<bool>("Read");
        QTest::addColumn<QString>("Expected"); // what is read, or the message

        const QString update = QStringLiteral("UPDATE \"T\" SET \"X\" = 'new';");
        const QString spilled = ModelFixture::SpilledTransactionSql(update);
        const QString busy = QStringLiteral("Another program is writing this file.\ndatabase is locked");
        const QString hot = QStringLiteral("A program stopped while writing this file and left it half-written.\n"
                                           "attempt to write a readonly database");
        QTest::newRow("commits in the -wal file")
            << QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ") + update << false << true
            << QStringLiteral("new");
        QTest::newRow("a writer holding a spilled transaction") << spilled << false << false << busy;
        QTest::newRow("a hot journal left by a killed writer") << spilled << true << false << hot;
    }

    void ReadsWhatWasLastCommitted()
    {
        QFETCH(QString, Writer);
        QFETCH(bool, Killed);
        QFETCH(bool, Read);
        QFETCH(QString, Expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.db"));
        QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("CREATE TABLE \"T\" (\"X\" TEXT); "
                                                                "INSERT INTO \"T\" VALUES ('old');")),
                 QString());
        ModelFixture::SqliteSession writer(path);
        QCOMPARE(writer.Run(Writer), QString());
        if (Killed)
            writer.Kill();
        const ReadResult read = ReadFirst(path, QStringLiteral("SELECT \"X\" FROM \"T\""));
        QCOMPARE(read.Read, Read);
        QCOMPARE(read.Text, Expected);
    }
};

QTEST_MAIN(TestSqliteFile)
#include "tst_SqliteFile.moc"
