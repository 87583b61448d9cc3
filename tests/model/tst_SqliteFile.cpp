#include "ModelFixture.h"
#include "SqliteFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// A file opened for reading bounds whatever is asked of it, beyond the checks
// its readers make of the tables.
class TestSqliteFile : public QObject
{
    Q_OBJECT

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
        const QString path = dir.filePath(QStringLiteral("file.db"));
        QCOMPARE(ModelFixture::WriteSqlite(path, QStringLiteral("CREATE TABLE \"T\" (\"Big\" TEXT);"
                                                                "INSERT INTO \"T\" VALUES (printf('%.*c', 2000000, 'x'));")),
                 QString());
        SqliteFile file(path, SqliteFile::Mode::ReadOnly);
        QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
        QSqlQuery query(file.Database());
        const bool ran = query.exec(Query) && query.next();
        QVERIFY(!ran);
        QVERIFY2(query.lastError().text().contains(Expected), qPrintable(query.lastError().text()));
    }
};

QTEST_MAIN(TestSqliteFile)
#include "tst_SqliteFile.moc"
