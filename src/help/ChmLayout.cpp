/*
 * Checks a help file's container layout before chm_lib is given the file. IsSound gets the ITSF
 * header and ITSP directory from ReadDirectory. ReadDirectory has ReadChunks parse every listing
 * and index chunk and reject loops in the listing chain and the index links. IsSound then requires
 * every entry's section and extent to fit. When the compressed section is in use,
 * CompressedSection cross-checks its control data, reset table and content entries and returns the
 * uncompressed length that section 1 entries must fit within. Reads go through ReadAt, which fails
 * rather than return short data, and extents are checked with Within.
 */
#include "ChmLayout.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <chm_lib.h>

#include <optional>

namespace {

// Byte lengths of the fixed headers that are read or skipped; the header reads below rely on them.
constexpr qsizetype ItsfVersion2Header = 0x58;
constexpr qsizetype ItsfVersion3Header = 0x60;
constexpr qsizetype ItspHeader = 0x54;
constexpr qsizetype PmglHeader = 20;
constexpr qsizetype PmgiHeader = 8;
constexpr qsizetype ControlDataSize = 24;
constexpr qsizetype ResetTableHeader = 0x28;
// Every compiler writes the compressed section in 32 KB frames; an LZX frame
// never grows by more than 6 KB.
constexpr quint64 FrameLength = 0x8000;
// 32768 + 6144 = 38912 bytes, the most a needed frame may occupy in the content.
constexpr quint64 MaxCompressedFrame = FrameLength + 6144;
// The LZX window must be a power of two from 32 KB to 2 MB.
constexpr quint64 MinWindow = 1u << 15;
constexpr quint64 MaxWindow = 1u << 21;
constexpr quint64 MaxResetFrames = 0xFFFF;

const QByteArray ControlDataName = QByteArrayLiteral("::DataSpace/Storage/MSCompressed/ControlData");
const QByteArray ContentName = QByteArrayLiteral("::DataSpace/Storage/MSCompressed/Content");
const QByteArray ResetTableName = QByteArrayLiteral(
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable");

// Names are looked up without regard to case.
bool SameName(const QByteArray& A, const QByteArray& B)
{
    // Used for every name comparison against the directory.
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

struct Entry
{
    QByteArray Name;
    quint64 Section = 0;
    quint64 Offset = 0;
    quint64 Length = 0;
};

// Little-endian. Callers ensure four bytes at At, for example through the minimum chunk and table
// lengths checked before reading.
quint32 Dword(const QByteArray& Data, qsizetype At)
{
    const auto* p = reinterpret_cast<const uchar*>(Data.constData()) + At;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint64 Qword(const QByteArray& Data, qsizetype At)
{
    return quint64(Dword(Data, At)) | quint64(Dword(Data, At + 4)) << 32;
}

// Offset + Length lies within Size, without overflowing.
bool Within(quint64 Offset, quint64 Length, quint64 Size)
{
    // Compares without adding. Offset 10, Length 5, Size 12 gives 5 <= 2, which is false. An
    // Offset + Length sum near the top of quint64 could wrap and pass.
    return Offset <= Size && Length <= Size - Offset;
}

std::optional<QByteArray> ReadAt(QIODevice& File, quint64 Offset, quint64 Length)
{
    // The extent must lie inside the file before seeking.
    if (!Within(Offset, Length, static_cast<quint64>(File.size())) || !File.seek(static_cast<qint64>(Offset)))
        return std::nullopt;
    QByteArray Data = File.read(static_cast<qint64>(Length));
    // A short read counts as a failure.
    if (static_cast<quint64>(Data.size()) != Length)
        return std::nullopt;
    return Data;
}

// A variable-length number of the directory; it must end before End.
bool EncInt(const QByteArray& Chunk, qsizetype& At, qsizetype End, quint64& Value)
{
    // Seven bits per byte, most significant first, with the high bit meaning more follows. Bytes
    // 0x81 0x00 give 1 << 7 | 0 = 128. Stops at 9 bytes and fails if End comes first or no byte
    // ends the number.
    Value = 0;
    for (int Bytes = 0; Bytes < 9 && At < End; ++Bytes) {
        const auto Byte = static_cast<uchar>(Chunk.at(At++));
        Value = Value << 7 | (Byte & 0x7F);
        if (!(Byte & 0x80))
            return true;
    }
    return false;
}

bool Name(const QByteArray& Chunk, qsizetype& At, qsizetype End, QByteArray& Text)
{
    quint64 Length = 0;
    // The name must be non-empty, shorter than CHM_MAX_PATHLEN and fit before End.
    if (!EncInt(Chunk, At, End, Length) || Length == 0 || Length >= CHM_MAX_PATHLEN
        || Length > static_cast<quint64>(End - At))
        return false;
    Text = Chunk.mid(At, static_cast<qsizetype>(Length));
    At += static_cast<qsizetype>(Length);
    return true;
}

struct Directory
{
    QList<Entry> Entries;
    quint64 DataOffset = 0;
};

// The listing chunks, the index chunks above them and the chain through
// them: every entry and link inside its chunk and the directory, no loops.
bool ReadChunks(const QByteArray& Dir, qsizetype HeaderLength, quint32 BlockLength, quint32 Blocks,
    qint32 IndexRoot, qint32 IndexHead, QList<Entry>& Entries)
{
    // Next holds each listing chunk's successor, Listing marks chunk kinds, and Children holds the
    // index links. These are checked after all chunks are parsed.
    QList<qint32> Next(Blocks, -1);
    QList<bool> Listing(Blocks, false);
    QList<QList<quint32>> Children(Blocks);
    for (quint32 Block = 0; Block < Blocks; ++Block) {
        // Always a whole chunk, because ReadDirectory limited Blocks to what fits in Dir after its
        // header.
        const QByteArray Chunk = Dir.mid(HeaderLength + qsizetype(Block) * BlockLength, BlockLength);
        const QByteArray Signature = Chunk.left(4);
        const bool IsListing = Signature == "PMGL";
        if (!IsListing && Signature != "PMGI")
            return false;
        const qsizetype Header = IsListing ? PmglHeader : PmgiHeader;
        const quint32 FreeSpace = Dword(Chunk, 4);
        // Free space sits at the chunk's end. This bound keeps End at or beyond the header, so the
        // entry loop starts in range.
        if (FreeSpace > BlockLength - Header)
            return false;
        const qsizetype End = BlockLength - FreeSpace;
        Listing[Block] = IsListing;
        if (IsListing)
            Next[Block] = static_cast<qint32>(Dword(Chunk, 16));
        for (qsizetype At = Header; At < End;) {
            Entry E;
            if (!Name(Chunk, At, End, E.Name))
                return false;
            if (IsListing) {
                if (!EncInt(Chunk, At, End, E.Section) || !EncInt(Chunk, At, End, E.Offset)
                    || !EncInt(Chunk, At, End, E.Length))
                    return false;
                Entries.append(E);
            } else {
                quint64 Child = 0;
                // An index entry names a child chunk, which must exist in the directory.
                if (!EncInt(Chunk, At, End, Child) || Child >= Blocks)
                    return false;
                Children[Block].append(static_cast<quint32>(Child));
            }
        }
    }

    // The chain of listing chunks ends, and visits each chunk once.
    if (IndexHead < 0 || quint32(IndexHead) >= Blocks || (IndexRoot != -1 && (IndexRoot < 0 || quint32(IndexRoot) >= Blocks)))
        return false;
    QList<bool> Seen(Blocks, false);
    // A -1 successor ends the chain. Any other value that is out of range, not a listing chunk, or
    // already seen fails, so the walk always ends.
    for (qint32 Block = IndexHead; Block != -1; Block = Next[Block]) {
        if (Block < 0 || quint32(Block) >= Blocks || !Listing[Block] || Seen[Block])
            return false;
        Seen[Block] = true;
    }

    // The index chunks form no loop: peel off chunks nothing points to.
    QList<int> Parents(Blocks, 0);
    for (const auto& List : Children) {
        for (const quint32 Child : List)
            ++Parents[Child];
    }
    QList<quint32> Free;
    for (quint32 Block = 0; Block < Blocks; ++Block) {
        if (Parents[Block] == 0)
            Free.append(Block);
    }
    quint32 Peeled = 0;
    while (!Free.isEmpty()) {
        const quint32 Block = Free.takeLast();
        ++Peeled;
        for (const quint32 Child : Children[Block]) {
            if (--Parents[Child] == 0)
                Free.append(Child);
        }
    }
    // A chunk on a loop never reaches zero parents. If chunks 0 and 1 point at each other, neither
    // is peeled, Peeled is less than Blocks, and the check fails.
    return Peeled == Blocks;
}

std::optional<Directory> ReadDirectory(QIODevice& File)
{
    // The version 2 length is read first only to learn the version; the header is then read again
    // at that version's full length.
    const auto Itsf = ReadAt(File, 0, ItsfVersion2Header);
    if (!Itsf || !Itsf->startsWith("ITSF"))
        return std::nullopt;
    const quint32 Version = Dword(*Itsf, 4);
    if (Version != 2 && Version != 3)
        return std::nullopt;
    const auto Header = ReadAt(File, 0, Version == 3 ? ItsfVersion3Header : ItsfVersion2Header);
    // The header length stored at offset 8 must cover the bytes read and lie within the file.
    if (!Header || Dword(*Header, 8) < Header->size() || Dword(*Header, 8) > File.size())
        return std::nullopt;
    const quint64 DirOffset = Qword(*Header, 0x48);
    const quint64 DirLength = Qword(*Header, 0x50);
    if (DirLength < ItspHeader)
        return std::nullopt;
    const auto Dir = ReadAt(File, DirOffset, DirLength);
    if (!Dir || !Dir->startsWith("ITSP"))
        return std::nullopt;

    Directory D;
    // Version 3 stores the data offset. For version 2, data starts right after the directory.
    D.DataOffset = Version == 3 ? Qword(*Header, 0x58) : DirOffset + DirLength;
    if (D.DataOffset > static_cast<quint64>(File.size()))
        return std::nullopt;
    const quint32 HeaderLength = Dword(*Dir, 8);
    const quint32 BlockLength = Dword(*Dir, 0x10);
    const quint32 Blocks = Dword(*Dir, 0x2C);
    // BlockLength is at least PmglHeader, so the division is defined. Blocks is capped so that
    // every chunk lies inside the directory read.
    if (HeaderLength < ItspHeader || HeaderLength > DirLength || BlockLength < PmglHeader || Blocks == 0
        || Blocks > (DirLength - HeaderLength) / BlockLength)
        return std::nullopt;
    if (!ReadChunks(*Dir, HeaderLength, BlockLength, Blocks, static_cast<qint32>(Dword(*Dir, 0x1C)),
            static_cast<qint32>(Dword(*Dir, 0x20)), D.Entries))
        return std::nullopt;
    return D;
}

// The uncompressed length of the compressed section when its control data,
// reset table and content agree; nothing when any is missing or damaged.
std::optional<quint64> CompressedSection(QIODevice& File, const Directory& D)
{
    std::optional<Entry> Control, Content, Reset;
    for (const Entry& E : D.Entries) {
        // Each of the three names must appear exactly once, and in section 0.
        for (auto [Name, Found] : {std::pair {&ControlDataName, &Control}, {&ContentName, &Content}, {&ResetTableName, &Reset}}) {
            if (!SameName(E.Name, *Name))
                continue;
            // The reader may find either of two entries of one name.
            if (*Found || E.Section != 0)
                return std::nullopt;
            *Found = E;
        }
    }
    // These minimum lengths keep the fixed fields read below inside the bytes read.
    if (!Control || !Content || !Reset || Control->Length < ControlDataSize || Reset->Length < ResetTableHeader)
        return std::nullopt;

    const auto ControlData = ReadAt(File, D.DataOffset + Control->Offset, ControlDataSize);
    if (!ControlData || ControlData->mid(4, 4) != "LZXC")
        return std::nullopt;
    const quint32 Version = Dword(*ControlData, 8);
    if (Version != 1 && Version != 2)
        return std::nullopt;
    // Version 2 counts the reset interval and window in 32 KB frames; version 1 counts them in
    // bytes.
    const quint64 Unit = Version == 2 ? FrameLength : 1;
    const quint64 ResetInterval = Dword(*ControlData, 12) * Unit;
    const quint64 Window = Dword(*ControlData, 16) * Unit;
    const quint64 WindowsPerReset = Dword(*ControlData, 20);
    if (Window < MinWindow || Window > MaxWindow || (Window & (Window - 1)) != 0)
        return std::nullopt;
    // With version 2, an interval of 2 and a window of 2, both become 65536, and 65536 / 32768
    // gives 2.
    const quint64 FramesPerWindow = ResetInterval / (Window / 2);
    if (ResetInterval % (Window / 2) != 0 || FramesPerWindow == 0 || WindowsPerReset == 0
        || FramesPerWindow > MaxResetFrames || WindowsPerReset > MaxResetFrames
        || FramesPerWindow * WindowsPerReset > MaxResetFrames)
        return std::nullopt;

    const auto Table = ReadAt(File, D.DataOffset + Reset->Offset, Reset->Length);
    if (!Table)
        return std::nullopt;
    const quint32 Frames = Dword(*Table, 4);
    const quint32 TableOffset = Dword(*Table, 12);
    const quint64 Uncompressed = Qword(*Table, 16);
    const quint64 Compressed = Qword(*Table, 24);
    // The frame length must be exactly 32 KB. The frame offset table must fit inside the reset
    // table, and the compressed size must fit within the content entry.
    if (Qword(*Table, 32) != FrameLength || TableOffset < ResetTableHeader
        || !Within(TableOffset, quint64(Frames) * 8, Reset->Length) || Compressed > Content->Length)
        return std::nullopt;
    // A compiler may list one frame more than the content needs.
    const quint64 Needed = Uncompressed / FrameLength + (Uncompressed % FrameLength ? 1 : 0);
    // Uncompressed 70000 gives 2 full frames plus 1 partial, so Needed is 3.
    if (Needed > Frames)
        return std::nullopt;
    for (quint32 Frame = 0; Frame < Frames; ++Frame) {
        const quint64 Start = Qword(*Table, TableOffset + qsizetype(Frame) * 8);
        // The last frame ends at the compressed size.
        const quint64 End = Frame + 1 < Frames ? Qword(*Table, TableOffset + qsizetype(Frame + 1) * 8) : Compressed;
        // Offsets must not decrease. Only needed frames are held to MaxCompressedFrame; an extra
        // listed frame only has to stay in order and in range.
        if (Start > End || End > Compressed || (Frame < Needed && End - Start > MaxCompressedFrame))
            return std::nullopt;
    }
    return Uncompressed;
}

} // namespace

namespace ChmLayout {

bool IsSound(QIODevice& File)
{
    // ReadAt seeks, so a sequential device cannot be checked.
    if (!File.isOpen() || File.isSequential())
        return false;
    const auto D = ReadDirectory(File);
    if (!D)
        return false;
    const quint64 Size = static_cast<quint64>(File.size());
    // Never wraps, because ReadDirectory rejected a DataOffset past the end of the file.
    const quint64 Data = Size - D->DataOffset;
    bool UsesCompressed = false;
    for (const Entry& E : D->Entries) {
        // Sections above 1 are rejected. Section 0 extents must fit in the data that follows
        // DataOffset.
        if (E.Section > 1 || (E.Section == 0 && !Within(E.Offset, E.Length, Data)))
            return false;
        // The compressed section counts as used if any entry is in section 1 or the section's own
        // control entries appear.
        UsesCompressed = UsesCompressed || E.Section == 1 || SameName(E.Name, ControlDataName)
            || SameName(E.Name, ContentName) || SameName(E.Name, ResetTableName);
    }
    if (!UsesCompressed)
        return true;
    const auto Uncompressed = CompressedSection(File, *D);
    if (!Uncompressed)
        return false;
    for (const Entry& E : D->Entries) {
        // Section 1 extents are offsets into the uncompressed stream, so they are bounded by its
        // length instead of the file size.
        if (E.Section == 1 && !Within(E.Offset, E.Length, *Uncompressed))
            return false;
    }
    return true;
}

}
