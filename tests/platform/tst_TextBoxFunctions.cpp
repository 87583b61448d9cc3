/*
 * Tests TextBoxFunctions on QLineEdit boxes, with message boxes recorded by ScopedFakeMessageBoxes
 * instead of shown. ValidateTextBoxValue must accept only plain numbers within Min and Max,
 * rewrite accepted text as a rounded integer when MakeInteger is set, leave refused text as it
 * was, and show one warning for each refusal naming the field and the limits.
 */
#include "FakeMessageBoxService.h"
#include "TextBoxFunctions.h"

#include <QLineEdit>
#include <QTest>

class TestTextBoxFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void SelectAllText();
    void ValidateTextBoxValue_data();
    void ValidateTextBoxValue();
    void RefusalMessage();
};

void TestTextBoxFunctions::SelectAllText()
{
    QLineEdit box(QStringLiteral("12.50"));
    // The cursor is placed inside the text first, so a selection from 0 over the whole text shows
    // the call did the selecting.
    box.setCursorPosition(2);
    TextBoxFunctions::SelectAllText(&box);
    QCOMPARE(box.selectionStart(), 0);
    QCOMPARE(box.selectedText(), QStringLiteral("12.50"));
}

void TestTextBoxFunctions::ValidateTextBoxValue_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<double>("Min");
    QTest::addColumn<double>("Max");
    QTest::addColumn<bool>("MakeInteger");
    QTest::addColumn<bool>("Accepted");
    QTest::addColumn<QString>("After");

    QTest::newRow("lower limit") << "1" << 1.0 << 255.0 << true << true << "1";
    QTest::newRow("upper limit") << "255" << 1.0 << 255.0 << true << true << "255";
    QTest::newRow("0 below") << "0" << 1.0 << 255.0 << true << false << "0";
    QTest::newRow("256 above") << "256" << 1.0 << 255.0 << true << false << "256";
    // Rounding is half to even: 2.5 becomes 2 and 254.5 becomes 254, while 254.6 becomes 255.
    QTest::newRow("2.5 to even") << "2.5" << 1.0 << 255.0 << true << true << "2";
    QTest::newRow("254.5 to even") << "254.5" << 1.0 << 255.0 << true << true << "254";
    QTest::newRow("254.6 up") << "254.6" << 1.0 << 255.0 << true << true << "255";
    // The range is checked on the typed value, so 255.4 is refused even though it would round to
    // 255.
    QTest::newRow("255.4 tested before rounding") << "255.4" << 1.0 << 255.0 << true << false << "255.4";
    // Without MakeInteger accepted text stays as typed, blanks included; with it the text is
    // rewritten, so " 7 " becomes "7".
    QTest::newRow("blanks kept without MakeInteger") << " 5 " << 0.0 << 10.0 << false << true << " 5 ";
    QTest::newRow("blanks with MakeInteger") << " 7 " << 1.0 << 247.0 << true << true << "7";
    // Limits are inclusive at both ends, fractions too: 0.01 and 200.000 pass, 0.009 and 200.0001
    // do not.
    QTest::newRow("0.01 exactly") << "0.01" << 0.01 << 200.0 << false << true << "0.01";
    QTest::newRow("0.009 below 0.01") << "0.009" << 0.01 << 200.0 << false << false << "0.009";
    QTest::newRow("200.000 at the limit") << "200.000" << 0.01 << 200.0 << false << true << "200.000";
    QTest::newRow("200.0001 above") << "200.0001" << 0.01 << 200.0 << false << false << "200.0001";
    // Empty text, letters and exponent forms are refused as not numeric.
    QTest::newRow("empty") << "" << 0.0 << 10.0 << false << false << "";
    QTest::newRow("letters") << "ten" << 0.0 << 10.0 << false << false << "ten";
    QTest::newRow("exponent") << "1e1" << 0.0 << 100.0 << false << false << "1e1";
    // 40000 lies within Min and Max yet is refused when MakeInteger is set.
    QTest::newRow("no 16-bit image") << "40000" << 0.0 << 50000.0 << true << false << "40000";
}

void TestTextBoxFunctions::ValidateTextBoxValue()
{
    QFETCH(QString, Text);
    QFETCH(double, Min);
    QFETCH(double, Max);
    QFETCH(bool, MakeInteger);
    QFETCH(bool, Accepted);
    QFETCH(QString, After);

    // Created before the call so every warning is recorded, not shown.
    ScopedFakeMessageBoxes boxes;
    QLineEdit box(Text);
    QCOMPARE(TextBoxFunctions::ValidateTextBoxValue(&box, QStringLiteral("Port Number"), Min, Max, MakeInteger),
             Accepted);
    QCOMPARE(box.text(), After);
    // Exactly one message for a refusal and none for an acceptance.
    QCOMPARE(boxes->Boxes.size(), Accepted ? 0 : 1);
}

void TestTextBoxFunctions::RefusalMessage()
{
    ScopedFakeMessageBoxes boxes;
    QLineEdit box(QStringLiteral("x"));
    QVERIFY(!TextBoxFunctions::ValidateTextBoxValue(&box, QStringLiteral("Core Diameter"), 0.01, 200, false));
    // A second refusal checks that a limit of a million is written out in full.
    QVERIFY(!TextBoxFunctions::ValidateTextBoxValue(&box, QStringLiteral("Big"), 0, 1000000, false));
    QCOMPARE(boxes->Boxes.size(), 2);
    // The limits appear without trailing zeros after a CR LF, the box is Ok-only with the
    // exclamation icon, and the title is the program's default.
    QCOMPARE(boxes->Boxes[0].Prompt,
             QStringLiteral("Please enter a numeric value between\r\n0.01 and 200 for Core Diameter."));
    QCOMPARE(boxes->Boxes[0].Style, MsgBox::OkOnly + MsgBox::Exclamation);
    QCOMPARE(boxes->Boxes[0].Title, QStringLiteral("Vantelo"));
    QCOMPARE(boxes->Boxes[1].Prompt, QStringLiteral("Please enter a numeric value between\r\n0 and 1000000 for Big."));
}

QTEST_MAIN(TestTextBoxFunctions)
#include "tst_TextBoxFunctions.moc"
