// The help file's own map of context numbers and its contents page, as a
// damaged or foreign help file may hold them.

#include "ChmFile.h"
#include "FuzzSupport.h"

namespace {

int Depth(const QList<ChmContentsEntry>& Entries)
{
    int Deepest = 0;
    for (const ChmContentsEntry& E : Entries)
        Deepest = std::max(Deepest, 1 + Depth(E.Children));
    return Deepest;
}

}

// Compiling a pattern for the JIT costs more than matching a few hundred
// bytes; the attribute patterns are compiled per tag.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FuzzSupport::Reader In(Data, Size);
    const quint8 Which = In.Byte();
    const QByteArray Bytes = In.Rest();

    if (Which & 0x01) {
        // "#IVB" and "#STRINGS" split where the input says.
        const qsizetype Cut = Bytes.isEmpty() ? 0 : qsizetype(Which >> 1) % (Bytes.size() + 1);
        const QByteArray Ivb = Bytes.left(Cut);
        const QByteArray Strings = Bytes.mid(Cut);
        const QMap<quint32, QString> Map = ChmFile::ParseContextMap(Ivb, Strings);
        FUZZ_CHECK(Map.size() <= std::max<qsizetype>(0, (Ivb.size() - 4) / 8));
        for (const QString& Alias : Map)
            FUZZ_CHECK(!Alias.isEmpty());
    } else {
        const QString Html = (Which & 0x02) ? QString::fromLatin1(Bytes) : QString::fromUtf8(Bytes);
        const QList<ChmContentsEntry> Contents = ChmFile::ParseSitemap(Html);
        // Entries before any list are top entries; each list opens at most one level.
        FUZZ_CHECK(Depth(Contents) <= 1 + Html.count(QLatin1String("<ul"), Qt::CaseInsensitive));
        for (const ChmContentsEntry& E : Contents) {
            FUZZ_CHECK(!E.Name.isEmpty() || !E.Local.isEmpty());
            ChmFile::TopicPath(E.Local);
        }
    }
    return 0;
}
