#include "ModelFixture.h"
#include "SqliteFile.h"
#include "SqliteReader.h"

#include <QSqlError>
#include <QSqlQuery>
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

private Q_SLOTS:
    // Through Qt SQL and straight through SQLite alike.
    void ReadingIsBounded_data()
    {
        QTest::addColumn<bool>("Direct");
        QTest::addColumn<QString>("Query");
        QTest::addColumn<QString>("Expected");
        for (const bool direct : {false, true}) {
            const char* way = direct ? "direct, " : "Qt SQL, ";
            QTest::addRow("%sa query without end", way)
                << direct << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"
                << "interrupted";
            QTest::addRow("%sa value beyond the length bound", way)
                << direct << "SELECT length(hex(zeroblob(600000)))" << "too big";
            QTest::addRow("%sa stored value beyond the length bound", way)
                << direct << "SELECT length(\"Big\") FROM \"T\"" << "too big";
        }
    }

    void ReadingIsBounded()
    {
        QFETCH(bool, Direct);
        QFETCH(QString, Query);
        QFETCH(QString, Expected);
        QTemporaryDir dir;
        const QString path = WriteBigFile(dir);
        QVERIFY(!path.isEmpty());
        QString error;
        if (Direct) {
            SqliteReader file(path);
            QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
            SqliteReader::Query query(file, Query);
            QVERIFY(!query.Next());
            error = query.ErrorText();
        } else {
            SqliteFile file(path, SqliteFile::Mode::ReadOnly);
            QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
            QSqlQuery query(file.Database());
            QVERIFY(!(query.exec(Query) && query.next()));
            error = query.lastError().text();
        }
        QVERIFY2(error.contains(Expected), qPrintable(error));
    }

    // Commits that still sit in the -wal file of a writer that keeps the file
    // open are read, not the file as it was before them.
    void ReadsWhatWasLastCommitted_data()
    {
        QTest::addColumn<bool>("Direct");
        QTest::newRow("Qt SQL") << false;
        QTest::newRow("direct") << true;
    }

    void ReadsWhatWasLastCommitted()
    {
        QFETCH(bool, Direct);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.db"));
        QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE \"T\" (\"X\" TEXT); "
                                                                "INSERT INTO \"T\" VALUES ('old');")),
                 QString());
        ModelFixture::SqliteSession writer(path);
        QCOMPARE(writer.Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0; UPDATE \"T\" SET \"X\" = 'new';")), QString());
        QString value;
        if (Direct) {
            SqliteReader file(path);
            QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
            SqliteReader::Query query(file, QStringLiteral("SELECT \"X\" FROM \"T\""));
            QVERIFY2(query.Next(), qPrintable(query.ErrorText()));
            value = query.Value(0).toString();
        } else {
            SqliteFile file(path, SqliteFile::Mode::ReadOnly);
            QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
            QSqlQuery query(file.Database());
            QVERIFY2(query.exec(QStringLiteral("SELECT \"X\" FROM \"T\"")) && query.next(),
                     qPrintable(query.lastError().text()));
            value = query.value(0).toString();
        }
        QCOMPARE(value, QStringLiteral("new"));
    }
};

QTEST_MAIN(TestSqliteFile)
#include "tst_SqliteFile.moc"
