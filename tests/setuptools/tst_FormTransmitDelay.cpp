/*
 * Drives the transmit delay form against the presets fixture, finding its boxes, label and buttons
 * by object name. Typing the sums of delays and ranges recomputes the high and low result words
 * and the delay label; the write button asks for confirmation and then sends parameters 21 and 22,
 * and a close after a write sends parameter 1. Whether the form may write is read from the fake
 * connection once, when the form opens.
 */
#include "ClassMyHtmlHelp.h"
#include "FormTransmitDelay.h"
#include "HelpViewer.h"
#include "SetupFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

class Calculator
{
public:
    // Shows and activates the window so the focus and key tests get real focus events; Active
    // records whether activation succeeded.
    explicit Calculator(bool Online)
        : F(Online)
    {
        // Points help at a file in the build's binary directory, which the help test opens a topic
        // from.
        Help.SetCHMFile(QStringLiteral(VANTELO_BIN_DIR "/HVR.chm"));
        W.show();
        W.activateWindow();
        Active = QTest::qWaitForWindowActive(&W);
    }

    // Q_ASSERT stops debug builds on a wrong name; release builds would return null.
    template <class T> T* Find(const char* Name) const
    {
        T* child = W.findChild<T*>(QLatin1String(Name));
        Q_ASSERT(child);
        return child;
    }
    QLineEdit* Box(const char* Name) const { return Find<QLineEdit>(Name); }
    QString Delay() const { return Find<QLabel>("LabelActualDelay")->text(); }
    QString Low() const { return Box("TextTransmitDelayLow")->text(); }
    QString High() const { return Box("TextTransmitDelayHigh")->text(); }
    QPushButton* Write() const { return Find<QPushButton>("CommandSetTransmitDelayValues"); }
    QCheckBox* Save() const { return Find<QCheckBox>("chkSaveSettings"); }
    void Close() const { Find<QPushButton>("CommandClose")->click(); }

    SetupFixture F;
    ClassMyHtmlHelp Help;
    // Declared after F and Help, so both exist before the form is given them; the lambda reads the
    // fake connection's Open flag when the form asks.
    FormTransmitDelay W{F.Halvo, [this] { return F.Conn.Open; }, &Help};
    bool Active = false;
};

} // namespace

class tst_FormTransmitDelay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void OpensWithDefaults_data();
    void OpensWithDefaults();
    void ResultsFollowTheSums();
    void LeavingSumBoxes();
    void WriteThenClose_data();
    void WriteThenClose();
    void CloseWaitsForWrites();
    void EnterCloses();
    void HelpShowsItsTopic();
};

void tst_FormTransmitDelay::OpensWithDefaults_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

void tst_FormTransmitDelay::OpensWithDefaults()
{
    QFETCH(bool, online);
    Calculator c(online);
    QVERIFY(c.F.Loaded);
    QCOMPARE(c.W.windowTitle(), QStringLiteral("Transmit Delay Calculator"));
    QCOMPARE(c.Box("TextSumOfDelays")->text(), QStringLiteral("0"));
    QCOMPARE(c.Box("TextSumOfRanges")->text(), QStringLiteral("0.00"));
    // With both sums at 0 the results are the base values: high word 0, low word 3536, delay 3.54
    // ms.
    QCOMPARE(c.Delay(), QStringLiteral("3.54 ms"));
    QCOMPARE(c.High(), QStringLiteral("0"));
    QCOMPARE(c.Low(), QStringLiteral("3536"));
    QVERIFY(!c.Box("TextTransmitDelayLow")->isEnabled());
    QVERIFY(!c.Save()->isChecked());
    // Write and save are enabled only when the connection was open at opening.
    QCOMPARE(c.Write()->isEnabled(), online);
    QCOMPARE(c.Save()->isEnabled(), online);
    // Decided once at opening.
    c.F.Conn.Open = !online;
    QCOMPARE(c.Write()->isEnabled(), online);
}

void tst_FormTransmitDelay::ResultsFollowTheSums()
{
    Calculator c(true);
    // An empty ranges box clears both result words but leaves the delay label at its last value.
    c.Box("TextSumOfRanges")->setText(QString());
    QVERIFY(c.Low().isEmpty());
    QVERIFY(c.High().isEmpty());
    QCOMPARE(c.Delay(), QStringLiteral("3.54 ms"));
    c.Box("TextSumOfDelays")->setText(QStringLiteral("7"));
    QVERIFY(c.Low().isEmpty());
    c.Box("TextSumOfRanges")->setText(QStringLiteral("0"));
    // The low word is the base plus the sum of delays: 3536 + 7 = 3543.
    QCOMPARE(c.Low(), QStringLiteral("3543"));
    c.Box("TextSumOfDelays")->setText(QStringLiteral("70000"));
    // 3536 + 70000 = 73536, which splits into high word 1 and low word 73536 - 65536 = 8000.
    QCOMPARE(c.Delay(), QStringLiteral("73.54 ms"));
    QCOMPARE(c.High(), QStringLiteral("1"));
    QCOMPARE(c.Low(), QStringLiteral("8000"));
    // A total below zero is no delay either.
    c.Box("TextSumOfDelays")->setText(QStringLiteral("-5000"));
    QVERIFY(c.Low().isEmpty() && c.High().isEmpty());
    // The label again keeps the last valid delay.
    QCOMPARE(c.Delay(), QStringLiteral("73.54 ms"));
}

void tst_FormTransmitDelay::LeavingSumBoxes()
{
    Calculator c(true);
    QVERIFY(c.Active);
    QLineEdit* delays = c.Box("TextSumOfDelays");
    QLineEdit* ranges = c.Box("TextSumOfRanges");
    delays->setFocus();
    // Focus selects the whole text, so the keys below replace it.
    QTRY_COMPARE(delays->selectedText(), QStringLiteral("0"));
    QTest::keyClicks(delays, "12.6");
    QTest::keyClick(delays, Qt::Key_Tab);
    QTRY_VERIFY(!delays->hasFocus());
    // Leaving the box rounds 12.6 to 13, and the low word becomes 3536 + 13 = 3549.
    QCOMPARE(delays->text(), QStringLiteral("13"));
    QCOMPARE(c.Low(), QStringLiteral("3549"));

    ranges->setFocus();
    QTRY_COMPARE(ranges->selectedText(), QStringLiteral("0.00"));
    QTest::keyClicks(ranges, "4x");
    QTest::keyClick(ranges, Qt::Key_Tab);
    // Text that is not a number warns once, Ok-only with the exclamation icon.
    QCOMPARE(c.F.Boxes->Prompts(), QStringList{"Please enter a numeric value."});
    QCOMPARE(c.F.Boxes->Boxes.last().Style, MsgBox::OkOnly | MsgBox::Exclamation);
    // Only a warning: the focus moves on and the text stays.
    QTest::qWait(50);
    QVERIFY(!ranges->hasFocus());
    QCOMPARE(ranges->text(), QStringLiteral("4x"));
    // The results stay empty while the ranges text is not a number.
    QVERIFY(c.Low().isEmpty());
}

void tst_FormTransmitDelay::WriteThenClose_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("onWrite");
    QTest::addColumn<QStringList>("onClose");
    // Yes writes 21 and 22 and the later close writes 1=1; answering No, leaving the results empty
    // or being offline writes nothing.
    QTest::newRow("yes") << true << "0.00" << int(MsgBox::Yes) << QStringList{"21=3536", "22=0"} << QStringList{"1=1"};
    QTest::newRow("no") << true << "0.00" << int(MsgBox::No) << QStringList{} << QStringList{};
    QTest::newRow("empty results") << true << "" << int(MsgBox::Yes) << QStringList{} << QStringList{};
    QTest::newRow("offline") << false << "0.00" << int(MsgBox::Yes) << QStringList{} << QStringList{};
}

void tst_FormTransmitDelay::WriteThenClose()
{
    QFETCH(bool, online);
    QFETCH(QString, ranges);
    QFETCH(int, answer);
    QFETCH(QStringList, onWrite);
    QFETCH(QStringList, onClose);
    Calculator c(online);
    c.Box("TextSumOfRanges")->setText(ranges);
    c.F.Boxes->Answers = {answer};
    c.Write()->click();
    // Offline the write button is disabled, and with empty results there is nothing to write, so
    // neither case asks.
    const bool asked = online && !ranges.isEmpty();
    QCOMPARE(c.F.Boxes->Boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(c.F.Boxes->Boxes[0].Prompt,
                 QStringLiteral("Are you sure? This should only be done on the Master Unit in a multi-unit installation."));
        QCOMPARE(c.F.Boxes->Boxes[0].Style, MsgBox::YesNo | MsgBox::Question);
    }
    QCOMPARE(c.F.Writes(), onWrite);
    // The save box becomes checked exactly when values were written.
    QCOMPARE(c.Save()->isChecked(), !onWrite.isEmpty());
    // Clears the recorded calls so Writes afterwards holds only what closing sent.
    c.F.Conn.Calls.clear();
    c.Close();
    QVERIFY(!c.W.isVisible());
    QCOMPARE(c.F.Writes(), onClose);
}

void tst_FormTransmitDelay::CloseWaitsForWrites()
{
    Calculator c(true);
    // Each send leaves the slot busy until the timer set in OnWrite frees it 30 ms later; the
    // first write also asks for a close 5 ms later, while the slot is still busy.
    c.F.Conn.BusyAfterSend = true;
    bool poked = false;
    c.F.Conn.OnWrite = [&](int, qint32) {
        QTimer::singleShot(30, &c.W, [&] { c.F.Conn.SlotBusy = false; });
        if (!poked) {
            poked = true;
            QTimer::singleShot(5, &c.W, [&] { c.Close(); });
        }
    };
    c.F.Boxes->Answers = {MsgBox::Yes};
    c.Write()->click();
    QVERIFY(poked);
    // The close asked for during the writes left the form open and sent nothing beyond 21 and 22.
    QVERIFY(c.W.isVisible());
    QCOMPARE(c.F.Writes(), (QStringList{"21=3536", "22=0"}));
    // Waits for the last busy flag to clear; the close after that hides the form and sends 1=1.
    QTRY_VERIFY(!c.F.Conn.SlotBusy);
    c.Close();
    QVERIFY(!c.W.isVisible());
    QCOMPARE(c.F.Writes(), (QStringList{"21=3536", "22=0", "1=1"}));
}

void tst_FormTransmitDelay::EnterCloses()
{
    Calculator c(true);
    QVERIFY(c.Active);
    QLineEdit* delays = c.Box("TextSumOfDelays");
    delays->setFocus();
    // Return in a sum box closes the form without writing anything.
    QTest::keyClick(delays, Qt::Key_Return);
    QVERIFY(!c.W.isVisible());
    QVERIFY(c.F.Writes().isEmpty());
}

void tst_FormTransmitDelay::HelpShowsItsTopic()
{
    Calculator c(false);
    c.Find<QPushButton>("CommandHelp")->click();
    // No message box may appear; any prompts become the failure message.
    QVERIFY2(c.F.Boxes->Boxes.isEmpty(), qPrintable(c.F.Boxes->Prompts().join(QLatin1Char('\n'))));
    // The help viewer of this window must show the form's topic.
    QVERIFY(HelpViewer::ForOwner(&c.W)->CurrentTopic().contains(QLatin1String("txdelay.htm")));
    // Closes every viewer so none outlives the test.
    HelpViewer::CloseAll();
}

QTEST_MAIN(tst_FormTransmitDelay)
#include "tst_FormTransmitDelay.moc"
