/*
 * Tests CommandLine's static helpers: splitting a raw line on unquoted spaces, finding the next
 * unquoted space, and stripping quotes. They also test ParseCommandLine, which turns an argument
 * list into Options. ScopedFakeMessageBoxes records each message box that parsing shows, so
 * prompts, style and title can be compared.
 */
#include "CommandLine.h"
#include "FakeMessageBoxService.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only spaces separate arguments, and runs of them count as one; a tab stays inside its
    // argument. Quotes are kept in the output and hold blanks together, even mid-argument. An
    // unclosed quote runs to the end of the line.
    void SplitCommandLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList();
        QTest::newRow("one") << "a.hvr" << QStringList{"a.hvr"};
        QTest::newRow("blank runs") << "  a   /CMDLINE  b " << QStringList{"a", "/CMDLINE", "b"};
        QTest::newRow("quoted path with blanks") << "\"C:\\My Files\\a b.hvr\" /checkout"
                                                 << QStringList{"\"C:\\My Files\\a b.hvr\"", "/checkout"};
        QTest::newRow("quote mid-argument") << "x\"a b\"y z" << QStringList{"x\"a b\"y", "z"};
        QTest::newRow("tab stays inside") << "a\tb c" << QStringList{"a\tb", "c"};
        QTest::newRow("unclosed quote") << "a \"b c  d" << QStringList{"a", "\"b c  d"};
    }

    void SplitCommandLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        // out starts non-empty, so the comparison shows the split replaces its contents. The
        // return value equals the number of arguments.
        QStringList out{"stale"};
        QCOMPARE(CommandLine::SplitCommandLine(text, out), args.size());
        QCOMPARE(out, args);
    }

    // FindUnquotedSpace returns one past the first space outside quotes, or 0 when there is none.
    // In "ab c" the space is at index 2, so it returns 3. StripQuotes drops a leading and a
    // trailing quote where present, keeps inner ones, and changes its argument in place.
    void FindUnquotedSpaceAndStripQuotes()
    {
        QCOMPARE(CommandLine::FindUnquotedSpace("ab"), 0);
        QCOMPARE(CommandLine::FindUnquotedSpace("ab c"), 3);
        QCOMPARE(CommandLine::FindUnquotedSpace("\"a b\" c"), 6);
        QCOMPARE(CommandLine::FindUnquotedSpace("\"a b"), 0);

        QString lone = "\"";
        QCOMPARE(CommandLine::StripQuotes(lone), QString());
        QString inner = "\"a\"b\"";
        QCOMPARE(CommandLine::StripQuotes(inner), QString("a\"b"));
        QCOMPARE(inner, QString("a\"b"));
        QString one = "a\"";
        QCOMPARE(CommandLine::StripQuotes(one), QString("a"));
    }

    void ParseNothing()
    {
        ScopedFakeMessageBoxes boxes;
        // An empty list shows no box, sets no flag and leaves the file empty.
        const CommandLine::Options options = CommandLine::ParseCommandLine({});
        QVERIFY(boxes->Boxes.isEmpty());
        QVERIFY(!options.CheckoutMode && !options.CommandLineEcho && !options.ClearRegistry);
        QVERIFY(options.CommandLineFile.isEmpty());
    }

    // Arguments arrive split by the system: a path with blanks is one element.
    void ParseEchoFileAndOptions()
    {
        ScopedFakeMessageBoxes boxes;
        // Options match regardless of case. A later file replaces an earlier one, with its quotes
        // removed. The echo box lists every argument on its own CRLF line, as information, under
        // the title Vantelo.
        const CommandLine::Options options = CommandLine::ParseCommandLine(
            {"/cmdline", "/tmp/My Files/first.hvr", "\"/tmp/second file.hvr\"", "/Checkout"});
        QVERIFY(options.CheckoutMode);
        QVERIFY(options.CommandLineEcho);
        QVERIFY(!options.ClearRegistry);
        QCOMPARE(options.CommandLineFile, QString("/tmp/second file.hvr"));
        QCOMPARE(boxes->Boxes.size(), 1);
        QCOMPARE(boxes->Boxes[0].Prompt, QString("Command Line Options Selected: \r\n\r\n/cmdline\r\n/tmp/My Files/first.hvr\r\n"
                                                 "/tmp/second file.hvr\r\n/Checkout\r\n"));
        QCOMPARE(boxes->Boxes[0].Style, int(MsgBox::Information));
        QCOMPARE(boxes->Boxes[0].Title, QString("Vantelo"));
    }

    void ParseUsageAndUnknownOptions()
    {
        ScopedFakeMessageBoxes boxes;
        // Each of "/?", "?" and "/help" shows the usage box once, giving three prompts; "/bogus"
        // shows nothing.
        const CommandLine::Options options =
            CommandLine::ParseCommandLine({"/?", "/CLEARREG", "?", "/help", "/bogus", "\"/CHECKOUT\""});
        const QString usage = "Usage: \r\n\r\nVantelo.exe [filename.hvr] [/options] where options are:\r\n\r\n"
                              " /HELP\t\tDisplay this help window\r\n /CLEARREG\tClear and recreate all registry settings\r\n";
        QCOMPARE(boxes->Prompts(), QStringList({usage, usage, usage}));
        QVERIFY(options.ClearRegistry);
        // An option in quotes is no option: it names the file.
        QVERIFY(!options.CheckoutMode);
        QCOMPARE(options.CommandLineFile, QString("/CHECKOUT"));
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
