// Region files as the user or an old program version may leave them: the
// line reader, the HEX export and the program-memory write over a fake boot
// loader, on any bytes.

#include "BootComm.h"
#include "FakeBootLoader.h"
#include "FileFunctions.h"
#include "FuzzSupport.h"
#include "HexFileAccess.h"
#include "RegionFile.h"

#include <QDir>

namespace {

// Every line the reader takes formats back to a line it reads the same.
// Returns the count of lines the writers will send.
int CheckLines(const QByteArray& Text, bool& AllParse, bool& AllAligned)
{
    AllParse = true;
    AllAligned = true;
    int DataLines = 0;
    for (const QByteArray& Line : FileFunctions::SplitLines(Text)) {
        if (RegionFile::IsBlank(Line))
            continue;
        quint32 Address = 0;
        RegionFile::LineBytes Bytes;
        if (!RegionFile::ParseLine(Line, Address, Bytes)) {
            AllParse = false;
            continue;
        }
        ++DataLines;
        AllAligned = AllAligned && Address % RegionFile::BytesPerLine == 0;
        FUZZ_CHECK(Address <= 0xFFFFFF);
        quint32 Again = 0;
        RegionFile::LineBytes BytesAgain;
        FUZZ_CHECK(RegionFile::ParseLine(RegionFile::FormatLine(Address, Bytes), Again, BytesAgain));
        FUZZ_CHECK(Again == Address && BytesAgain == Bytes);
    }
    return DataLines;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FuzzSupport::Application();
    const QByteArray Text = FuzzSupport::Bytes(Data, Size);
    bool AllParse = true;
    bool AllAligned = true;
    const int DataLines = CheckLines(Text, AllParse, AllAligned);

    RegionFileSet Files;
    Files.Folder = FuzzSupport::ScratchPath(QStringLiteral("regions"));
    QDir(Files.Folder).removeRecursively();
    FuzzSupport::WriteFile(Files.PathOf(Files.ProgMemFile), Text);

    // Export: a broken line fails the whole export and leaves no HEX file.
    for (const int Layout : {0, 1}) {
        const QString Hex = Files.PathOf(QStringLiteral("export%1.hex").arg(Layout));
        const int Exported = HexFileAccess::ConvertMcpToHex(Layout, Hex, Files);
        if (AllParse) {
            FUZZ_CHECK(Exported == HexFileAccess::HexValid);
            // A hand-edited line off the 16-byte grid exports as a record
            // that the import refuses as not padded.
            const int Check = HexFileAccess::ValidateHexFile(Hex);
            FUZZ_CHECK(Check == HexFileAccess::HexValid || (!AllAligned && Check == HexFileAccess::HexNotPadded));
        } else {
            FUZZ_CHECK(Exported == HexFileAccess::HexRegionFileError);
            FUZZ_CHECK(!QFile::exists(Hex));
        }
    }

    // Program-memory write: every line is checked before the first request.
    FakeBootLoader Fake;
    BootComm Comm(Fake);
    Comm.WorkFolder = Files.Folder;
    Comm.BootPortHandle = 1;
    const int Written = Comm.WriteMemoryFromFile(Comm.WriteBlockSize, Comm.BytesPerAddress, 2, Comm.ProgMemFile);
    if (!AllParse) {
        FUZZ_CHECK(Written == BootComm::RegionLineBroken || Written == BootComm::RegionLineOutside);
        FUZZ_CHECK(Fake.Calls.isEmpty());
    } else if (Written == BootComm::Done) {
        FUZZ_CHECK(Fake.Count(FakeBootLoader::Kind::Write) == DataLines);
    } else {
        FUZZ_CHECK(Written == BootComm::RegionLineOutside || Written == BootComm::VerifyFailed);
        if (Written == BootComm::RegionLineOutside)
            FUZZ_CHECK(Fake.Calls.isEmpty());
    }
    return 0;
}
