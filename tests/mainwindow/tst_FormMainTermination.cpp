#include "ClassHalvo.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMain.h"
#include "OnlineRig.h"
#include "ProgramFolder.h"
#include "SqliteFile.h"
#include "TerminationSignals.h"
#include "UnitParams.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

const QString SaveQuestion = "The currently open file has been changed. Do you want to save the changes?";
const char* SaveLoopOption = "--save-loop";

// Parameters in the enlarged presets, so that a save takes a while.
constexpr int LargeCount = 20000;

// The program's own wiring: a termination signal closes the window.
void CloseOnSignals(TerminationSignals& Signals, FormMain& Window)
{
    QObject::connect(&Signals, &TerminationSignals::Received, &Window, &FormMain::CloseWithoutQuestions);
}

// The child: the window saves its file over and over, each time with other
// notes, until a signal ends it. Says "saving" once the first save is done.
int SaveLoop(int argc, char** argv)
{
    QApplication app(argc, argv);
    ProgramFolder::SetOverride(QString::fromLocal8Bit(argv[2]));
    ScopedFakeMessageBoxes boxes;
    // The first save asks for the file's name.
    FakeFileDialogs names;
    names.Answers << QString::fromLocal8Bit(argv[3]);
    TerminationSignals termination;
    FormMain window;
    CloseOnSignals(termination, window);
    if (!window.Form_Load({}))
        return 3;
    window.show();
    int saves = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        boxes->Boxes.clear();
        window.Session().Model().SetFileNotes(QStringLiteral("save %1").arg(++saves));
        if (!window.mnuFileSave_Click(0))
            QCoreApplication::exit(4);
        if (saves == 1) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    });
    again.start(0);
    return app.exec();
}

// Runs the application's loop until it ends, or fails it after a minute.
int RunUntilEnded()
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    limit.start(60000);
    return QCoreApplication::exec();
}

} // namespace

class TestFormMainTermination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }
    void init() { ResetStartup(); }

    // With unsaved changes, idle or while a close waits on its question: the
    // window closes, nothing is saved or asked, the settings are written, and
    // the application's loop ends.
    void SignalClosesWithoutQuestions_data()
    {
        QTest::addColumn<bool>("DuringQuestion");
        QTest::newRow("idle") << false;
        QTest::newRow("while a close asks to save") << true;
    }

    void SignalClosesWithoutQuestions()
    {
        QFETCH(bool, DuringQuestion);
        ScopedFakeMessageBoxes boxes;
        TerminationSignals termination;
        FormMain window;
        CloseOnSignals(termination, window);
        QVERIFY(window.Form_Load({}));
        window.show();
        window.Session().Model().SetParamValue(UnitParams::ParamFarDistance, window.Session().Model().ParamValue(UnitParams::ParamFarDistance) - 1);
        QVERIFY(window.Session().Model().FileChangesNeedSaving());

        if (DuringQuestion) {
            // The box stays open, as a real one does, until something ends its loop.
            boxes->OnShow = [](const FakeMessageBoxService::Shown&) {
                std::raise(SIGTERM);
                QEventLoop box;
                QTimer::singleShot(60000, &box, &QEventLoop::quit);
                box.exec();
            };
            QTimer::singleShot(0, &window, &QWidget::close);
        } else {
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        }
        QCOMPARE(RunUntilEnded(), 0);
        QVERIFY(!window.isVisible());
        QCOMPARE(boxes->Prompts(), DuringQuestion ? QStringList{SaveQuestion} : QStringList());
        QVERIFY(window.Session().Model().FileChangesNeedSaving());
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
        QVERIFY(store.contains(QStringLiteral("Options/NetworkAddress")));
    }

    // A save is never cut short by SIGTERM: at random moments of saving a large
    // set, the program ends with the target whole and nothing beside it.
    void SignalDuringSavesLeavesNothingBehind()
    {
        QTemporaryDir program;
        const QString presets = program.filePath(QStringLiteral("Presets.fil"));
        QVERIFY(QFile::copy(PresetsPath(), presets));
        QVERIFY(QFile::setPermissions(presets, QFile::ReadOwner | QFile::WriteOwner));
        {
            SqliteFile file(presets, SqliteFile::Mode::Create);
            QVERIFY(file.IsOpen());
            QCOMPARE(file.Execute(QStringLiteral("INSERT INTO Parameters WITH RECURSIVE n(p) AS (SELECT count(*) FROM Parameters "
                                                 "UNION ALL SELECT p + 1 FROM n WHERE p < %1 - 1) "
                                                 "SELECT 0, 65535, 0, 0, 0, 0, 'Extra ' || p, 0, 0 FROM n")
                                      .arg(LargeCount)),
                     QString());
            QCOMPARE(file.Execute(QStringLiteral("UPDATE Parameters SET Value = %1, Preset = %1 WHERE rowid = 13").arg(LargeCount)),
                     QString());
        }

        QTemporaryDir files;
        const QString target = files.filePath(QStringLiteral("set.hvr"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);
        for (int run = 0; run < 40; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(SaveLoopOption), program.path(), target});
            QVERIFY(child.waitForStarted(60000));
            QByteArray said;
            while (!said.contains("saving\n") && child.waitForReadyRead(60000))
                said += child.readAllStandardOutput();
            QVERIFY2(said.contains("saving\n"), said.constData());
            QThread::usleep(random.bounded(100000));
            ::kill(child.processId(), SIGTERM);
            QVERIFY(child.waitForFinished(60000));

            const QString context = QStringLiteral("run %1").arg(run);
            QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("set.hvr")});
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(context));
            {
                SqliteFile file(target, SqliteFile::Mode::ReadOnly);
                QVERIFY2(file.IsOpen(), qPrintable(file.ErrorText()));
                SqliteFile::Statement q(file, QStringLiteral("SELECT (SELECT count(*) FROM Settings), Notes FROM Properties"));
                QVERIFY2(q.Next(), qPrintable(context + QStringLiteral(": ") + q.ErrorText()));
                QCOMPARE(q.Integer(0), qint64(LargeCount));
                QVERIFY2(q.Text(1).startsWith(QStringLiteral("save ")), qPrintable(context));
            }
        }
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], SaveLoopOption) == 0)
        return SaveLoop(argc, argv);
    QApplication app(argc, argv);
    TestFormMainTermination test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FormMainTermination.moc"
