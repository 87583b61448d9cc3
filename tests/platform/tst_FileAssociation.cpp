/*
 * Checks desktop file-type registration against the real system tools: FileAssociation writes a
 * desktop entry and a MIME package under the user's data folder, then has the MIME database
 * rebuilt. Before each test both registration folders are removed, so every test starts with
 * nothing registered. Results are read back from the written files, through desktop-file-validate,
 * update-mime-database and gio, and through QMimeDatabase, while FakeProgramStarter records the
 * programs FileAssociation starts and can make them fail. The cases cover first registration, no
 * second write, completing a half-done registration and leaving another program's claim alone.
 */
#include "FakeServices.h"
#include "FileAssociation.h"
#include "PlatformServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The type that .hvr files must resolve to once registered.
const QString MimeType = "application/x-vantelo-hvr";

QString DataHome()
{
    // The per-user data folder; its mime and applications subfolders hold everything the
    // registration writes.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ReadText(const QString& Path)
{
    QFile file(Path);
    // A missing or unreadable file reads as an empty string, so the content checks on it simply
    // fail.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a program to its end; the output of a failing one goes into the message.
bool Run(const QString& Program, const QStringList& Arguments, QString* Output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments);
    // Success needs all three: finishing within 30 seconds, a normal exit rather than a crash, and
    // exit code 0.
    const bool ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (Output)
        *Output = output;
    if (!ok)
        qWarning().noquote() << Program << Arguments << "failed:" << output;
    return ok;
}

void RemoveRegistration()
{
    // Removing both folders undoes a registration completely, including the rebuilt database files
    // under mime.
    QDir(DataHome() + "/mime").removeRecursively();
    QDir(DataHome() + "/applications").removeRecursively();
}

} // namespace

class TestFileAssociation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registration runs the real desktop tools, as the program does.
    void initTestCase() { PlatformServices::Install(); }
    void init() { RemoveRegistration(); }

    void ExecArgument_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/vantelo/bin/vantelo" << "/opt/vantelo/bin/vantelo";
        // A percent sign is doubled even without a blank; quotes are added only when the path
        // needs them, as in the following rows.
        QTest::newRow("percent") << "/opt/100%/vantelo" << "/opt/100%%/vantelo";
        QTest::newRow("blank") << "/opt/my tools/vantelo" << "\"/opt/my tools/vantelo\"";
        // Inside quotes " ` $ \ take a backslash; the string value doubles every backslash.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/vantelo" << "\"/opt/a\\\\\"b\\\\$c/vantelo\"";
        QTest::newRow("backslash") << "/opt/a\\b/vantelo" << "\"/opt/a\\\\\\\\b/vantelo\"";
        // Quoting and percent doubling apply together.
        QTest::newRow("blank and percent") << "/tmp/a b%c/vantelo" << "\"/tmp/a b%%c/vantelo\"";
    }

    void ExecArgument()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(FileAssociation::ExecArgument(program), exec);
    }

    // A first start registers, the real MIME database tool and validator read
    // what was written, and a second start writes nothing.
    void RegistersOnceWithTheRealDesktopTools()
    {
        const QString program = "/opt/my tools 100%/vantelo";
        // After the cleanup in init nothing claims the extension yet.
        QVERIFY(!FileAssociation::ExtensionRegistered(".hvr"));
        // The extension is given without its dot here and with it later; both name the same
        // registration.
        QVERIFY(FileAssociation::CreateFileAssociation("hvr", "Vantelo", "HalvorantPro File", program));
        // The rebuilt database may only be visible after a delay, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(FileAssociation::ExtensionRegistered(".hvr"), 20000);

        const QString desktopFile = DataHome() + "/applications/vantelo.desktop";
        const QString package = DataHome() + "/mime/packages/vantelo.xml";
        QCOMPARE(FileAssociation::DesktopFilePath("Vantelo"), desktopFile);
        QCOMPARE(FileAssociation::MimePackagePath("Vantelo"), package);
        const QString desktop = ReadText(desktopFile);
        // The Exec line holds the quoted, percent-doubled path followed by %f, the placeholder for
        // a single file.
        QVERIFY2(desktop.contains("\nExec=\"/opt/my tools 100%%/vantelo\" %f\n"), qPrintable(desktop));
        QVERIFY(desktop.contains("\nMimeType=application/x-vantelo-hvr;\n"));
        QVERIFY(ReadText(package).contains("<comment>HalvorantPro File</comment>"));
        QString output;
        QVERIFY(Run("desktop-file-validate", {desktopFile}, &output));
        QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));

        // Read only now, so the database is the one just written.
        QMimeDatabase mime;
        QCOMPARE(mime.mimeTypeForFile("a.hvr", QMimeDatabase::MatchExtension).name(), MimeType);
        // An upper-case name resolves too, so the registration matches regardless of case.
        QCOMPARE(mime.mimeTypeForFile("A.HVR", QMimeDatabase::MatchExtension).name(), MimeType);
        QCOMPARE(mime.mimeTypeForName(MimeType).comment(), QString("HalvorantPro File"));

        const QDateTime desktopTime = QFileInfo(desktopFile).lastModified();
        const QDateTime packageTime = QFileInfo(package).lastModified();
        FakeProgramStarter starter;
        // Already registered: the call returns false, starts no program and leaves both files'
        // modification times unchanged, even when given a different program path.
        QVERIFY(!FileAssociation::CreateFileAssociation(".hvr", "Vantelo", "HalvorantPro File", "/elsewhere/vantelo"));
        QVERIFY(starter.Started.isEmpty());
        QCOMPARE(QFileInfo(desktopFile).lastModified(), desktopTime);
        QCOMPARE(QFileInfo(package).lastModified(), packageTime);
    }

    // The desktop's own launcher hands a parameter file to the program as its one
    // argument, through a program path that needs quoting and escaping.
    void TheLauncherPassesTheFile()
    {
        QTemporaryDir dir;
        // Quotes and $HOME in the folder name force escaping in the Exec line; the script only
        // runs if the launcher rebuilds this exact path.
        const QString folder = dir.filePath("my \"tools\" $HOME");
        QVERIFY(QDir().mkpath(folder));
        const QString program = folder + "/vantelo";
        const QString argsOut = dir.filePath("args.txt");
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script writes each argument on its own line, so the expected text below means
            // exactly one argument, with its blanks kept.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsOut.toUtf8() + "'\n");
        }
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        QVERIFY(FileAssociation::CreateFileAssociation(".hvr", "Vantelo", "HalvorantPro File", program));
        QTRY_VERIFY_WITH_TIMEOUT(FileAssociation::ExtensionRegistered(".hvr"), 20000);

        const QString paramFile = dir.filePath("roll line 3.hvr");
        // gio launch starts the program through the desktop entry as the desktop itself would.
        QVERIFY(Run("gio", {"launch", FileAssociation::DesktopFilePath("Vantelo"), paramFile}));
        QTRY_COMPARE_WITH_TIMEOUT(ReadText(argsOut), paramFile + "\n", 20000);
    }

    // A start ended after the files but before the database: the next one completes it.
    void CompletesARegistrationBrokenOffHalfWay()
    {
        FakeProgramStarter starter;
        // With the starter failing, the database rebuild fails, so the call returns false although
        // the package file is already written.
        starter.Result = false;
        QVERIFY(!FileAssociation::CreateFileAssociation(".hvr", "Vantelo", "HalvorantPro File", "/opt/vantelo"));
        QVERIFY(QFileInfo::exists(FileAssociation::MimePackagePath("Vantelo")));
        QVERIFY(!FileAssociation::ExtensionRegistered(".hvr"));

        FakeProgramStarter again;
        QVERIFY(FileAssociation::CreateFileAssociation(".hvr", "Vantelo", "HalvorantPro File", "/opt/vantelo"));
        // The second call starts one program, update-mime-database on the mime folder, and nothing
        // more.
        QCOMPARE(again.Started.size(), 1);
        QVERIFY(QFileInfo(again.Started[0].first).fileName() == "update-mime-database");
        QCOMPARE(again.Started[0].second, QStringList({DataHome() + "/mime"}));
    }

    // Another program's claim on the extension is left alone.
    void LeavesAnotherClaimAlone()
    {
        const QString other = DataHome() + "/mime/packages/other.xml";
        QVERIFY(QDir().mkpath(QFileInfo(other).path()));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
                       "<mime-type type=\"application/x-other\"><glob pattern=\"*.HVR\"/></mime-type></mime-info>\n");
        }
        // The other package claims the extension in upper case under another type; the real tool
        // is run so the claim is in the database before the call.
        QVERIFY(Run("update-mime-database", {DataHome() + "/mime"}));
        FakeProgramStarter starter;
        // The call refuses, starts nothing and writes neither file.
        QVERIFY(!FileAssociation::CreateFileAssociation(".hvr", "Vantelo", "HalvorantPro File", "/opt/vantelo"));
        QVERIFY(starter.Started.isEmpty());
        QVERIFY(!QFileInfo::exists(FileAssociation::MimePackagePath("Vantelo")));
        QVERIFY(!QFileInfo::exists(FileAssociation::DesktopFilePath("Vantelo")));
    }
};

QTEST_GUILESS_MAIN(TestFileAssociation)
#include "tst_FileAssociation.moc"
