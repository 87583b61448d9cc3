// Peak memory and time of opening a parameter file, by the number of rows the
// file holds. Only the rows the model uses are read, so a file of millions of
// rows should cost what one of 91 does.
//
//   bench_ParameterFile [--rows 5000000]
//
// Builds a file of 91 rows and one of the given rows in a temporary folder,
// then opens each in a child process of its own (peak memory only grows), as
// "--child path", which prints its peak resident size and the time OpenFile took.
#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "SqliteFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

bool BuildFile(const QString& Path, qint64 Rows)
{
    SqliteFile db(Path, SqliteFile::Mode::Create);
    return db.IsOpen()
        && db.Execute(QStringLiteral("PRAGMA synchronous = OFF;"
                                     "CREATE TABLE \"Settings\" (\"Tag\" INTEGER, \"Name\" TEXT, \"Value\" INTEGER);"
                                     "INSERT INTO \"Settings\" WITH RECURSIVE n(p) AS (SELECT 0 UNION ALL "
                                     "SELECT p + 1 FROM n WHERE p < %1) SELECT p, 'F' || p, 0 FROM n;"
                                     "UPDATE \"Settings\" SET \"Value\" = 91 WHERE rowid = 13;"
                                     "CREATE TABLE \"Properties\" (\"Notes\" TEXT, \"SWVersion\" TEXT, \"UserUnits\" TEXT);"
                                     "INSERT INTO \"Properties\" VALUES ('bench', '1.0.0', 'Inches');")
                          .arg(Rows - 1))
               .isEmpty();
}

int RunChild(int argc, char** argv, const QString& Path)
{
    QCoreApplication app(argc, argv);
    FakeConnection connection;
    ClassHalvo halvo(connection);
    QString error;
    if (!halvo.Class_Initialize(QStringLiteral(VANTELO_BIN_DIR "/Presets.fil"), &error)) {
        std::fprintf(stderr, "presets: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const int result = halvo.OpenFile(Path);
    const double ms = timer.nsecsElapsed() / 1e6;
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %.1f %ld\n", result, ms, usage.ru_maxrss);
    return result == ClassHalvo::Loaded ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(1, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    qint64 rows = 5000000;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--rows"))
        rows = args[2].toLongLong();

    QTemporaryDir dir;
    std::printf("%12s %8s %12s %14s\n", "rows", "result", "OpenFile ms", "peak RSS KiB");
    for (qint64 n : {qint64(91), rows}) {
        const QString path = dir.filePath(QStringLiteral("rows-%1.hvr").arg(n));
        if (!BuildFile(path, n)) {
            std::fprintf(stderr, "cannot build %s\n", qPrintable(path));
            return 1;
        }
        QProcess child;
        child.start(app.applicationFilePath(), {QStringLiteral("--child"), path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "child failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        std::printf("%12lld %8s %12s %14s\n", n, out.value(0).constData(), out.value(1).constData(),
                    out.value(2).constData());
    }
    return 0;
}
