/*
 * Checks that FileNameFromPath returns the text after the last slash or backslash, with either
 * kind counted. A path that ends in a separator gives an empty name, and so does an empty path.
 */
#include "PathFunctions.h"

#include <QTest>

// File name from a path.
class TestPathFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FileNameFromPath_data();
    void FileNameFromPath();
};

void TestPathFunctions::FileNameFromPath_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Name");
    QTest::newRow("unix") << "/home/u/set.hvr" << "set.hvr";
    QTest::newRow("backslash") << "C:\\Units\\set.hvr" << "set.hvr";
    // With mixed separators, whichever one comes last splits off the name.
    QTest::newRow("mixed") << "a\\b/c.hvr" << "c.hvr";
    QTest::newRow("bare name") << "set.hvr" << "set.hvr";
    QTest::newRow("ends in backslash") << "C:\\Units\\" << "";
    QTest::newRow("ends in slash") << "/tmp/" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPathFunctions::FileNameFromPath()
{
    QFETCH(QString, Path);
    QFETCH(QString, Name);
    QCOMPARE(PathFunctions::FileNameFromPath(Path), Name);
}

QTEST_MAIN(TestPathFunctions)
#include "tst_PathFunctions.moc"
