#include "DisplaySetup.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const char* const Variable = "QT_XCB_NO_MITSHM";

QByteArray Shown()
{
    return qEnvironmentVariableIsSet(Variable) ? qgetenv(Variable) : QByteArrayLiteral("(unset)");
}

// Started as its own process by the test: the program's start-up order, with
// the display choice in the environment printed after each step.
int ReportEnvironment(int argc, char** argv)
{
    DisplaySetup::Prepare();
    const QByteArray Prepared = Shown();
    QApplication App(argc, argv);
    DisplaySetup::Ready();
    std::printf("prepared=%s ready=%s\n", Prepared.constData(), Shown().constData());
    return 0;
}

} // namespace

class tst_DisplaySetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The choice holds while the display connection is made, and programs the
    // user starts from ours later find the environment as the user left it.
    void ChoiceIsLeftAsTheUserHadIt_data()
    {
        QTest::addColumn<QByteArray>("UserValue");
        QTest::addColumn<QByteArray>("Expected");
        QTest::newRow("no choice of the user's") << QByteArray() << QByteArray("prepared=1 ready=(unset)");
        QTest::newRow("the user's own choice") << QByteArray("0") << QByteArray("prepared=0 ready=0");
    }

    void ChoiceIsLeftAsTheUserHadIt()
    {
        QFETCH(QByteArray, UserValue);
        QFETCH(QByteArray, Expected);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        if (UserValue.isNull())
            Env.remove(QString::fromLatin1(Variable));
        else
            Env.insert(QString::fromLatin1(Variable), QString::fromLatin1(UserValue));
        QProcess Child;
        Child.setProcessEnvironment(Env);
        Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-environment")});
        QVERIFY(Child.waitForFinished(30000));
        QCOMPARE(Child.exitCode(), 0);
        QCOMPARE(Child.readAllStandardOutput().trimmed(), Expected);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--report-environment") == 0)
        return ReportEnvironment(argc, argv);
    QApplication App(argc, argv);
    tst_DisplaySetup Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_DisplaySetup.moc"
