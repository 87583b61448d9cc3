// HEX import and export of a 1 MB program-memory image, next to srec_cat doing
// the nearest conversions as a whole process run:
//   import  HEX -> region files      vs  srec_cat image.hex -intel -o out.txt -hex-dump
//                                        and srec_cat image.hex -intel -o out.bin -binary
//   export  region files -> HEX      vs  srec_cat image.bin -binary -o out.hex -intel -obs=16
// The image is 1 MiB of pseudo-random bytes from a fixed seed, made into
// 16-byte records by srec_cat once at start.
#include "HexFileAccess.h"
#include "RegionFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int ImageBytes = 1 << 20;

QString WorkDir;
QString Path(const char* Name) { return WorkDir + QLatin1Char('/') + QLatin1String(Name); }

double ChildCpuSeconds()
{
    rusage Usage{};
    ::getrusage(RUSAGE_CHILDREN, &Usage);
    return double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec)
           + double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// One srec_cat run to completion; false when it did not exit cleanly.
bool RunSrecCat(const QStringList& Arguments)
{
    QProcess Tool;
    Tool.start(QStringLiteral("srec_cat"), Arguments);
    return Tool.waitForFinished(120000) && Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
}

RegionFileSet Regions(const char* Folder)
{
    RegionFileSet Files;
    Files.Folder = Path(Folder);
    return Files;
}

void BM_HexImport(benchmark::State& State)
{
    const RegionFileSet Files = Regions("import");
    for (auto _ : State)
        if (HexFileAccess::ConvertHexToMcp(Path("image.hex"), Files) != HexFileAccess::HexValid)
            State.SkipWithError("import failed");
    State.SetBytesProcessed(State.iterations() * ImageBytes);
}

void BM_HexExport(benchmark::State& State)
{
    const RegionFileSet Files = Regions("export");
    if (HexFileAccess::ConvertHexToMcp(Path("image.hex"), Files) != HexFileAccess::HexValid) {
        State.SkipWithError("import failed");
        return;
    }
    for (auto _ : State)
        if (HexFileAccess::ConvertMcpToHex(Path("export.hex"), Files) != HexFileAccess::HexValid)
            State.SkipWithError("export failed");
    State.SetBytesProcessed(State.iterations() * ImageBytes);
}

// srec_cat as a process, one run per repetition: its wall time is the manual
// time, the child's CPU a counter.
void SrecCat(benchmark::State& State, const QStringList& Arguments)
{
    double Cpu = 0;
    for (auto _ : State) {
        const double CpuBefore = ChildCpuSeconds();
        QElapsedTimer Wall;
        Wall.start();
        if (!RunSrecCat(Arguments))
            State.SkipWithError("srec_cat failed");
        State.SetIterationTime(Wall.nsecsElapsed() / 1e9);
        Cpu += ChildCpuSeconds() - CpuBefore;
    }
    State.counters["child_cpu_ms"] = benchmark::Counter(1000.0 * Cpu, benchmark::Counter::kAvgIterations);
    State.SetBytesProcessed(State.iterations() * ImageBytes);
}

void BM_SrecCatHexToHexDump(benchmark::State& State)
{
    SrecCat(State, {Path("image.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), Path("dump.txt"),
                    QStringLiteral("-hex-dump")});
}

void BM_SrecCatHexToBinary(benchmark::State& State)
{
    SrecCat(State, {Path("image.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), Path("out.bin"),
                    QStringLiteral("-binary")});
}

void BM_SrecCatBinaryToHex(benchmark::State& State)
{
    SrecCat(State, {Path("image.bin"), QStringLiteral("-binary"), QStringLiteral("-o"), Path("out.hex"),
                    QStringLiteral("-intel"), QStringLiteral("-obs=16")});
}

// The image: a fixed-seed generator, so every run converts the same bytes.
bool MakeImage()
{
    QByteArray Bytes(ImageBytes, Qt::Uninitialized);
    quint32 Seed = 0x2545F491u;
    for (char& Byte : Bytes) {
        Seed = Seed * 1664525u + 1013904223u;
        Byte = char(Seed >> 24);
    }
    QFile Bin(Path("image.bin"));
    if (!Bin.open(QIODevice::WriteOnly) || Bin.write(Bytes) != Bytes.size())
        return false;
    Bin.close();
    return RunSrecCat({Path("image.bin"), QStringLiteral("-binary"), QStringLiteral("-o"), Path("image.hex"),
                       QStringLiteral("-intel"), QStringLiteral("-obs=16")});
}

// Our export read back by srec_cat must give the image's bytes.
bool ExportMatchesImage()
{
    const RegionFileSet Files = Regions("check");
    if (HexFileAccess::ConvertHexToMcp(Path("image.hex"), Files) != HexFileAccess::HexValid
        || HexFileAccess::ConvertMcpToHex(Path("check.hex"), Files) != HexFileAccess::HexValid
        || !RunSrecCat({Path("check.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), Path("check.bin"),
                        QStringLiteral("-binary")}))
        return false;
    QFile A(Path("image.bin"));
    QFile B(Path("check.bin"));
    return A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly) && A.readAll() == B.readAll();
}

}

BENCHMARK(BM_HexImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_HexExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SrecCatHexToHexDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SrecCatHexToBinary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SrecCatBinaryToHex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    WorkDir = Dir.path();
    if (!Dir.isValid() || !MakeImage()) {
        std::fprintf(stderr, "cannot make the 1 MB image with srec_cat\n");
        return 1;
    }
    if (!ExportMatchesImage()) {
        std::fprintf(stderr, "the exported HEX does not give back the image\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
