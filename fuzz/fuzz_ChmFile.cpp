// Whole help files through what the help window does with them: open (the
// layout check, then chmlib), the topics of the context map, the contents
// page, and every object a page could load.

#include "ChmFile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    FuzzSupport::Application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const QString Path = FuzzSupport::ScratchPath(QStringLiteral("HVR.chm"));
    FuzzSupport::WriteFile(Path, FuzzSupport::Bytes(Data, Size));

    ChmFile File;
    if (File.Open(Path) != ChmFile::Status::Opened) {
        FUZZ_CHECK(!File.IsOpen());
        return 0;
    }
    const QMap<quint32, QString> Map = File.ContextMap();
    for (auto It = Map.cbegin(); It != Map.cend(); ++It) {
        FUZZ_CHECK(File.ResolveContext(It.key()) == It.value());
        if (File.Contains(ChmFile::TopicPath(It.value())))
            File.HasTopic(It.value());
    }
    File.HasTopic(File.DefaultTopic());
    File.Contents();
    for (const QString& Object : File.Paths()) {
        if (const auto Bytes = File.Read(Object))
            FUZZ_CHECK(File.Contains(Object));
    }
    return 0;
}
