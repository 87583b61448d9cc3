#pragma once

#include <QString>
#include <QStringList>

// What the command line asked for; written once by ParseCommandLine, read by
// the start-up.
namespace Global {
inline bool CheckoutMode = false;
inline bool CommandLineEcho = false;
inline bool ClearRegistry = false;
inline QString CommandLineFile;
}

namespace CommandLine {

// Splits a command-line text at blanks outside double quotes; quotes stay in
// the arguments. Returns the count; Args holds exactly that many.
int SplitCommandLine(QString CmdLine, QStringList& Args);
// 1-based position of the first blank outside quotes, 0 when none.
int FindUnquotedSpace(const QString& Text);
// Drops one leading and one trailing double quote from Text itself.
QString StripQuotes(QString& Text);

QString UsageText();

// Fills the four Global variables from the program's arguments (one element per
// argument, the program itself excluded) and shows the usage and echo boxes.
void ParseCommandLine(const QStringList& Arguments);

}
