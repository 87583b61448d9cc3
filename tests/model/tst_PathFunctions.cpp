#include "InitArray.h"
#include "PathFunctions.h"

#include <QTest>

// The two small modules: file name from a path and the fixed tables.
class TestPathFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FileNameFromPath_data();
    void FileNameFromPath();
    void InitArrays();
};

void TestPathFunctions::FileNameFromPath_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Name");
    QTest::newRow("unix") << "/home/u/set.hvr" << "set.hvr";
    QTest::newRow("backslash") << "C:\\Units\\set.hvr" << "set.hvr";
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

void TestPathFunctions::InitArrays()
{
    QVector<int> numbers{9, 9, 9, 9, 9, 9, 9};
    InitArray::InitIntegerArray(numbers, {1200, 600, 350, 200, 100});
    QCOMPARE(numbers, (QVector<int>{1200, 600, 350, 200, 100}));
    QStringList texts{"old"};
    InitArray::InitStringArray(texts, {"N1", "N2", "E1", "O1"});
    QCOMPARE(texts, (QStringList{"N1", "N2", "E1", "O1"}));
}

QTEST_MAIN(TestPathFunctions)
#include "tst_PathFunctions.moc"
