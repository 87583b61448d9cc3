// The HEX check and import on any file: a refused file leaves no region file
// behind, an accepted one gives region files that read back and export to a
// HEX file the check accepts again.

#include "FileFunctions.h"
#include "FuzzSupport.h"
#include "HexFileAccess.h"
#include "RegionFile.h"

#include <QDir>

namespace {

// The fresh folder is emptied of anything an earlier input left, so the existence checks below see
// only what this import wrote.
RegionFileSet FreshFolder(const QString& Name)
{
    RegionFileSet Files;
    Files.Folder = FuzzSupport::ScratchPath(Name);
    QDir(Files.Folder).removeRecursively();
    return Files;
}

// The four files an import can write; the error file is not among them.
QStringList RegionPaths(const RegionFileSet& Files)
{
    return {Files.PathOf(Files.ProgMemFile), Files.PathOf(Files.EeDataFile), Files.PathOf(Files.UserIdFile),
            Files.PathOf(Files.ConfigFile)};
}

// Files that are absent are skipped. Each file that exists must read whole, and every line must
// parse and start on a BytesPerLine boundary.
void CheckRegionFiles(const RegionFileSet& Files)
{
    for (const QString& Path : RegionPaths(Files)) {
        if (!FileFunctions::FileExists(Path))
            continue;
        QList<QByteArray> Lines;
        FUZZ_CHECK(FileFunctions::ReadLines(Path, Lines));
        for (const QByteArray& Line : std::as_const(Lines)) {
            quint32 Address = 0;
            RegionFile::LineBytes Bytes;
            FUZZ_CHECK(RegionFile::ParseLine(Line, Address, Bytes));
            FUZZ_CHECK(Address % RegionFile::BytesPerLine == 0);
        }
    }
}

// Check is the validation result. If it is negative, the import must return that same code and
// leave no region file. If it is valid, the import must succeed and its files must export to HEX
// that validates again.
void ImportAndBack(int Layout, const QString& HexPath, int Check)
{
    const RegionFileSet Files = FreshFolder(QStringLiteral("layout%1").arg(Layout));
    const int Imported = HexFileAccess::ConvertHexToMcp(Layout, HexPath, Files);
    if (Check < 0) {
        FUZZ_CHECK(Imported == Check);
        for (const QString& Path : RegionPaths(Files))
            FUZZ_CHECK(!QFile::exists(Path));
        return;
    }
    FUZZ_CHECK(Imported == HexFileAccess::HexValid);
    CheckRegionFiles(Files);
    const QString Exported = QDir(Files.Folder).filePath(QStringLiteral("export.hex"));
    FUZZ_CHECK(HexFileAccess::ConvertMcpToHex(Layout, Exported, Files) == HexFileAccess::HexValid);
    FUZZ_CHECK(HexFileAccess::ValidateHexFile(Exported) == HexFileAccess::HexValid);
}

}

// The validation must give HexValid or a code from HexNoEndRecord up to HexNoLines. The round trip
// then runs in layout 1 and then layout 0, each in its own folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString HexPath = FuzzSupport::ScratchPath(QStringLiteral("input.hex"));
    FuzzSupport::WriteFile(HexPath, FuzzSupport::Bytes(Data, Size));
    const int Check = HexFileAccess::ValidateHexFile(HexPath);
    FUZZ_CHECK(Check == HexFileAccess::HexValid || (Check <= HexFileAccess::HexNoLines && Check >= HexFileAccess::HexNoEndRecord));
    ImportAndBack(1, HexPath, Check);
    ImportAndBack(0, HexPath, Check);
    return 0;
}
