/*
 * Turns the program's command-line text into arguments, and the arguments into an Options record.
 * SplitCommandLine trims blanks and cuts repeatedly at FindUnquotedSpace, so quoted text with
 * blanks stays one argument, quotes included. ParseCommandLine matches each argument against the
 * switches, ignoring case, and takes anything else as the file, with its quotes removed by
 * StripQuotes.
 */
#include "CommandLine.h"

#include "Global.h"
#include "MessageBoxService.h"

namespace CommandLine {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString TrimBlanks(const QString& Text)
{
    int first = 0;
    int last = Text.size();
    // Only spaces are trimmed; tabs stay part of the text.
    while (first < last && Text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && Text[last - 1] == QLatin1Char(' '))
        --last;
    return Text.mid(first, last - first);
}

} // namespace

int FindUnquotedSpace(const QString& Text)
{
    bool quoted = false;
    for (int i = 0; i < Text.size(); ++i) {
        // Each quote flips the state, so for "a b" c the blank at index 2 is skipped and the blank
        // at index 5 gives 6, one past it. After an unbalanced quote, every later blank counts as
        // quoted.
        if (Text[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (Text[i] == QLatin1Char(' ') && !quoted)
            return i + 1;
    }
    return 0;
}

QString StripQuotes(QString& Text)
{
    if (Text.startsWith(QLatin1Char('"')))
        Text.remove(0, 1);
    if (Text.endsWith(QLatin1Char('"')))
        Text.chop(1);
    return Text;
}

int SplitCommandLine(QString CmdLine, QStringList& Args)
{
    Args.clear();
    CmdLine = TrimBlanks(CmdLine);
    while (!CmdLine.isEmpty()) {
        const int p = FindUnquotedSpace(CmdLine);
        if (p == 0) {
            Args.append(CmdLine);
            break;
        }
        Args.append(CmdLine.left(p - 1));
        CmdLine = TrimBlanks(CmdLine.mid(p));
    }
    return Args.size();
}

QString UsageText()
{
    return QStringLiteral("Usage: ") + CrLf + CrLf + QStringLiteral("Vantelo.exe [filename.hvr] [/options] where options are:")
        + CrLf + CrLf + QStringLiteral(" /HELP\t\tDisplay this help window") + CrLf
        + QStringLiteral(" /CLEARREG\tClear and recreate all registry settings") + CrLf;
}

Options ParseCommandLine(const QStringList& Arguments)
{
    Options Parsed;
    if (Arguments.isEmpty())
        return Parsed;
    QString echo = QStringLiteral("Command Line Options Selected: ") + CrLf + CrLf;
    // argument is a copy so that StripQuotes can change it; the echo then shows the file name
    // without quotes and the switches as typed.
    for (QString argument : Arguments) {
        const QString option = argument.toUpper();
        if (option == QLatin1String("/CHECKOUT")) {
            Parsed.CheckoutMode = true;
        } else if (option == QLatin1String("/CMDLINE")) {
            Parsed.CommandLineEcho = true;
        } else if (option == QLatin1String("/CLEARREG")) {
            Parsed.ClearRegistry = true;
        } else if (option == QLatin1String("/HELP") || option == QLatin1String("?") || option == QLatin1String("/?")) {
            // The usage box appears as soon as the switch is met, and the remaining arguments are
            // still parsed.
            Global::ShowMessageBox(UsageText(), MsgBox::Information);
        } else {
            // Every argument that is not a switch lands here, so with several of them the last one
            // wins.
            Parsed.CommandLineFile = StripQuotes(argument);
        }
        echo += argument + CrLf;
    }
    if (Parsed.CommandLineEcho)
        Global::ShowMessageBox(echo, MsgBox::Information);
    return Parsed;
}

}
