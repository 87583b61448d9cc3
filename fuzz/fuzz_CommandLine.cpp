// The command line as any caller may start the program: a text split at its
// blanks, and arguments as the system hands them over.

#include "CommandLine.h"
#include "FakeMessageBoxService.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static FakeMessageBoxService* Boxes = [] {
        auto* B = new FakeMessageBoxService;
        Global::SetMessageBoxService(B);
        return B;
    }();
    Boxes->Boxes.clear();

    const QByteArray Bytes = FuzzSupport::Bytes(Data, Size);
    const QString Text = QString::fromUtf8(Bytes);

    QStringList Args;
    const int Count = CommandLine::SplitCommandLine(Text, Args);
    FUZZ_CHECK(Count == Args.size());
    for (const QString& Arg : std::as_const(Args)) {
        FUZZ_CHECK(!Arg.isEmpty());
        FUZZ_CHECK(!Arg.startsWith(QLatin1Char(' ')) && !Arg.endsWith(QLatin1Char(' ')));
        // An argument holds blanks only inside quotes.
        FUZZ_CHECK(CommandLine::FindUnquotedSpace(Arg) == 0);
    }
    // Nothing but blanks is lost between the arguments.
    QString Joined = Args.join(QString());
    QString Compact = Text;
    Compact.remove(QLatin1Char(' '));
    Joined.remove(QLatin1Char(' '));
    FUZZ_CHECK(Joined == Compact);

    QString Stripped = Text;
    const QString Returned = CommandLine::StripQuotes(Stripped);
    FUZZ_CHECK(Returned == Stripped && Stripped.size() >= Text.size() - 2);

    // As the system hands them over: one argument per NUL-separated piece.
    QStringList Arguments;
    for (const QByteArray& Piece : Bytes.split('\0'))
        Arguments << QString::fromUtf8(Piece);
    const CommandLine::Options Options = CommandLine::ParseCommandLine(Arguments);
    FUZZ_CHECK(!Options.CommandLineEcho || !Boxes->Boxes.isEmpty());
    CommandLine::ParseCommandLine(Args);
    return 0;
}
