#pragma once

#include <QString>
#include <QStringList>

namespace CommandLine {

// What the command line asked for, read by the start-up.
struct Options
{
    bool CheckoutMode = false;
    bool CommandLineEcho = false;
    bool ClearRegistry = false;
    QString CommandLineFile;
};

// Splits a command-line text at blanks outside double quotes; quotes stay in
// the arguments. Returns the count; Args holds exactly that many.
int SplitCommandLine(QString CmdLine, QStringList& Args);
// 1-based position of the first blank outside quotes, 0 when none.
int FindUnquotedSpace(const QString& Text);
// Drops one leading and one trailing double quote from Text itself.
QString StripQuotes(QString& Text);

QString UsageText();

// The options of the program's arguments (one element per argument, the program
// itself excluded); shows the usage and echo boxes.
Options ParseCommandLine(const QStringList& Arguments);

}
