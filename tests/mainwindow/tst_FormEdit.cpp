/*
 * Qt Test cases for the edit-value dialog, which shows a parameter both as a raw count and as a
 * voltage, with one text box enabled at a time by a pair of radio options. Leaving a box with an
 * out-of-range or non-numeric text shows a message, keeps the focus and selects the text. OK hands
 * the raw text to a commit callback and closes only if it reports success, while Cancel and Esc
 * write nothing. The Dialog fixture builds the dialog over the shipped presets, commits through
 * ValueCommitRules and records every write sent.
 */
#include "Child.h"
#include "FakeMessageBoxService.h"
#include "FormEdit.h"
#include "PresetsModel.h"
#include "ValueCommitRules.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Compared verbatim, including the carriage-return and line-feed break.
const QString RawMessage = QStringLiteral("Please enter a numeric value between\r\n0 and 4095 for the raw value.");
const QString VoltsMessage = QStringLiteral("Please enter a numeric value between\r\n0 and 10 for the formatted value.");

// The dialog as the parameter list opens it, over a model of the shipped
// presets on an open line that records each write sent.
struct Dialog
{
    // Declared first so the fake boxes outlive the dialog, since members are destroyed in reverse
    // order.
    ScopedFakeMessageBoxes Boxes;
    PresetsModel M;
    // These references bind after M because they are declared after it.
    ClassHalvo& Halvo = M.Halvo;
    QStringList& Sent = M.Sent;
    // Declared after M, so the dialog, which holds the model by reference, is destroyed before it.
    std::unique_ptr<FormEdit> W;

    Dialog(int Tag, const QString& CellText)
    {
        // The commit validates and writes through ValueCommitRules; on refusal its message goes to
        // the fake boxes. The returned flag decides whether the dialog closes, as
        // CommitRefusedKeepsTheDialog shows.
        W = std::make_unique<FormEdit>(Halvo, [this](int ParamTag, const QString& Text) {
            const ValueCommitRules::CommitResult result = ValueCommitRules(Halvo).ValidateAndWriteTextBoxVal(ParamTag, Text);
            if (!result.Written)
                Global::ShowMessageBox(result.Message);
            return result.Written;
        });
        W->Load(Tag, CellText);
        W->open();
        W->activateWindow();
        // The tests check Active first, so focus and selection checks only run once the dialog
        // really has activation.
        Active = QTest::qWaitForWindowActive(W.get());
    }

    // Both boxes share one object name; index 0 is raw and index 1 is volts.
    QLineEdit* Raw() const { return Child<QLineEdit>(W.get(), "TextDataVal", 0); }
    QLineEdit* Volts() const { return Child<QLineEdit>(W.get(), "TextDataVal", 1); }
    QRadioButton* Option(int Index) const { return Child<QRadioButton>(W.get(), "OptionDataType", Index); }
    QPushButton* Button(const QString& Name) const { return Child<QPushButton>(W.get(), Name); }
    // Replaces the box's text as typed.
    static void Type(QLineEdit* Box, const QString& Text)
    {
        // Selecting everything first makes the typed keys replace the text instead of appending to
        // it.
        Box->selectAll();
        QTest::keyClicks(Box, Text);
    }
    void ChooseVolts() const { QTest::mouseClick(Option(1), Qt::LeftButton); }

    bool Active = false;
};

} // namespace

class TestFormEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void OpensWithBothForms();
    void CellTexts_data();
    void CellTexts();
    void VoltsCommitted_data();
    void VoltsCommitted();
    void RawRoundsTwoWays();
    void BoxesRefuseOutOfRange_data();
    void BoxesRefuseOutOfRange();
    void RefusedRawKeepsTheVoltage();
    void CommitRefusedKeepsTheDialog();
    void CancelWritesNothing_data();
    void CancelWritesNothing();
};

void TestFormEdit::OpensWithBothForms()
{
    // On this parameter raw 2048 gives 2048 × 10 / 4095 ≈ 5.001, shown as 5.00.
    Dialog d(40, QStringLiteral("2048"));
    QVERIFY(d.Active);
    QCOMPARE(d.W->windowTitle(), QString("Enter Value"));
    QCOMPARE(d.Raw()->text(), QString("2048"));
    QCOMPARE(d.Volts()->text(), QString("5.00"));
    QVERIFY(d.Raw()->isEnabled());
    QVERIFY(!d.Volts()->isEnabled());
    QVERIFY(d.Option(0)->isChecked());
    QTRY_VERIFY(d.Raw()->hasFocus());
    QTRY_COMPARE(d.Raw()->selectedText(), QString("2048"));

    // Enter is no way to commit: there is no default button.
    QTest::keyClick(d.Raw(), Qt::Key_Return);
    QVERIFY(d.W->isVisible());
    QVERIFY(d.Sent.isEmpty());
}

void TestFormEdit::CellTexts_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("volts");
    // Sensitivity shows a "%" after its number; the box takes the number alone.
    QTest::newRow("unit symbol dropped") << 16 << "25%" << "25" << "2.50";
    // Limits beyond 16 bits are kept as they are.
    QTest::newRow("limits of 0 to 65535") << 21 << "65535" << "65535" << "10.00";
    QTest::newRow("above 32767") << 21 << "40000" << "40000" << "6.10";
    // A text that is not a number leaves the voltage empty and, as checked below, raises no
    // message.
    QTest::newRow("not a number: no voltage") << 40 << "abc" << "abc" << "";
}

void TestFormEdit::CellTexts()
{
    QFETCH(int, tag);
    QFETCH(QString, cell);
    QFETCH(QString, raw);
    QFETCH(QString, volts);
    Dialog d(tag, cell);
    QVERIFY(d.Active);
    QCOMPARE(d.Raw()->text(), raw);
    QCOMPARE(d.Volts()->text(), volts);
    QVERIFY(d.Boxes->Boxes.isEmpty());
}

void TestFormEdit::VoltsCommitted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rawText");
    QTest::addColumn<qint32>("written");
    // 2.5 V × 4095 / 10 = 1023.75, shown unrounded in the raw box; the commit rounds it to 1024,
    // as 2047.5 becomes 2048.
    QTest::newRow("2.5 V") << "2.5" << "1023.75" << 1024;
    QTest::newRow("5 V") << "5" << "2047.5" << 2048;
    QTest::newRow("10 V") << "10" << "4095" << 4095;
    QTest::newRow("0 V") << "0" << "0" << 0;
}

void TestFormEdit::VoltsCommitted()
{
    QFETCH(QString, typed);
    QFETCH(QString, rawText);
    QFETCH(qint32, written);
    Dialog d(40, QStringLiteral("300"));
    d.M.Read({{40, 300}});
    QVERIFY(d.Active);
    d.ChooseVolts();
    QVERIFY(d.Volts()->isEnabled());
    QVERIFY(!d.Raw()->isEnabled());
    QTRY_VERIFY(d.Volts()->hasFocus());
    Dialog::Type(d.Volts(), typed);
    QTest::mouseClick(d.Button("CommandOK"), Qt::LeftButton);

    // The raw box is filled from the typed voltage before the commit.
    QCOMPARE(d.Raw()->text(), rawText);
    QCOMPARE(d.W->result(), int(QDialog::Accepted));
    QVERIFY(!d.W->isVisible());
    QCOMPARE(d.Halvo.ParamValue(40), written);
    // Each write is recorded as "tag=value", and exactly one is sent.
    QCOMPARE(d.Sent, QStringList({QStringLiteral("40=%1").arg(written)}));
}

void TestFormEdit::RawRoundsTwoWays()
{
    Dialog d(40, QStringLiteral("0"));
    QVERIFY(d.Active);
    QTRY_VERIFY(d.Raw()->hasFocus());
    Dialog::Type(d.Raw(), QStringLiteral("10.5"));
    QTest::keyClick(d.Raw(), Qt::Key_Tab);
    // The voltage of raw 10 (halves to even); raw 11 would show 0.03.
    QCOMPARE(d.Volts()->text(), QString("0.02"));
    // Alt+O leaves no box; the commit rounds halves away from zero.
    d.Raw()->setFocus();
    QTest::keyClick(d.Raw(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!d.W->isVisible());
    // 10.5 is committed as 11, although the voltage box showed raw 10's 0.02.
    QCOMPARE(d.Halvo.ParamValue(40), 11);
    QVERIFY(d.Boxes->Boxes.isEmpty());
}

void TestFormEdit::BoxesRefuseOutOfRange_data()
{
    QTest::addColumn<bool>("volts");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("raw 4096") << false << "4096" << RawMessage;
    // Both sides of the 0 to 4095 range are refused, as is a text that is not a number.
    QTest::newRow("raw -1") << false << "-1" << RawMessage;
    QTest::newRow("raw not a number") << false << "12a" << RawMessage;
    QTest::newRow("volts 12") << true << "12" << VoltsMessage;
    QTest::newRow("volts empty") << true << "" << VoltsMessage;
}

void TestFormEdit::BoxesRefuseOutOfRange()
{
    QFETCH(bool, volts);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Dialog d(40, QStringLiteral("2048"));
    QVERIFY(d.Active);
    if (volts)
        d.ChooseVolts();
    QLineEdit* box = volts ? d.Volts() : d.Raw();
    QTRY_VERIFY(box->hasFocus());
    if (typed.isEmpty())
        box->clear();
    else
        Dialog::Type(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);

    // The check runs when Tab leaves the box, not only on OK.
    QCOMPARE(d.Boxes->Prompts(), QStringList({message}));
    QCOMPARE(d.Boxes->Boxes.last().Style, MsgBox::OkOnly | MsgBox::Exclamation);
    QCOMPARE(d.Boxes->Boxes.last().Title, QString("Vantelo"));
    QTRY_VERIFY(box->hasFocus());
    // The refused text stays selected, so typing again replaces it.
    QCOMPARE(box->selectedText(), typed);
    // OK and the other option stay out of reach while the box refuses its text.
    QTest::mouseClick(d.Button("CommandOK"), Qt::LeftButton);
    QTest::mouseClick(d.Option(volts ? 0 : 1), Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(d.W->isVisible());
    // The click on the other option did not switch the mode.
    QVERIFY(d.Option(volts ? 1 : 0)->isChecked());
    QVERIFY(box->isEnabled());
    QVERIFY(d.Sent.isEmpty());
}

// The message box takes the activation and the dialog gets it back: the
// voltage box still shows the last raw value that passed, until another passes.
void TestFormEdit::RefusedRawKeepsTheVoltage()
{
    Dialog d(40, QStringLiteral("2048"));
    QVERIFY(d.Active);
    // A real application-modal window takes activation away, as a real message box would; it is
    // destroyed when the lambda returns.
    d.Boxes->OnShow = [](const FakeMessageBoxService::Shown&) {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
    };
    QTRY_VERIFY(d.Raw()->hasFocus());
    Dialog::Type(d.Raw(), QStringLiteral("4096"));
    QTest::keyClick(d.Raw(), Qt::Key_Tab);
    QCOMPARE(d.Boxes->Prompts(), QStringList({RawMessage}));
    // Activation is handed back by hand, standing in for the message box closing.
    d.W->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.W.get()));
    QTRY_VERIFY(d.Raw()->hasFocus());
    QCOMPARE(d.Raw()->selectedText(), QString("4096"));
    // Still raw 2048's voltage: the refused 4096 never reached it.
    QCOMPARE(d.Volts()->text(), QString("5.00"));

    Dialog::Type(d.Raw(), QStringLiteral("1024"));
    QTest::keyClick(d.Raw(), Qt::Key_Tab);
    QCOMPARE(d.Volts()->text(), QString("2.50"));
    // 1024 passes silently, so the one box is still the refusal of 4096.
    QCOMPARE(d.Boxes->Boxes.size(), 1);
    QVERIFY(d.Sent.isEmpty());
}

void TestFormEdit::CommitRefusedKeepsTheDialog()
{
    // Limits given wider than the parameter's: the commit's own check refuses.
    Dialog d(40, QStringLiteral("100"));
    QVERIFY(d.Active);
    // With the box's limit raised to 5000, 4500 passes the dialog's own check and reaches the
    // commit.
    d.W->RawMax = 5000;
    QTRY_VERIFY(d.Raw()->hasFocus());
    Dialog::Type(d.Raw(), QStringLiteral("4500"));
    QTest::mouseClick(d.Button("CommandOK"), Qt::LeftButton);
    QCOMPARE(d.Boxes->Prompts(), QStringList({"Please enter a value between 0 and 4095"}));
    QVERIFY(d.W->isVisible());
    QCOMPARE(d.Raw()->selectedText(), QString("4500"));
    // The model still holds 0, its preset value; the cell text "100" only filled the box.
    QCOMPARE(d.Halvo.ParamValue(40), 0);
    QVERIFY(d.Sent.isEmpty());
}

void TestFormEdit::CancelWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << "3000" << false;
    QTest::newRow("Esc") << "3000" << true;
    // Even a text the box would refuse closes on Esc without a message, as the empty Boxes check
    // below requires.
    QTest::newRow("Esc with a refused text") << "abc" << true;
}

void TestFormEdit::CancelWritesNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    Dialog d(40, QStringLiteral("2048"));
    QVERIFY(d.Active);
    QTRY_VERIFY(d.Raw()->hasFocus());
    Dialog::Type(d.Raw(), typed);
    if (escape)
        QTest::keyClick(d.Raw(), Qt::Key_Escape);
    else
        QTest::mouseClick(d.Button("CommandCancel"), Qt::LeftButton);
    QTRY_VERIFY(!d.W->isVisible());
    QCOMPARE(d.W->result(), int(QDialog::Rejected));
    QCOMPARE(d.Halvo.ParamValue(40), 0);
    QVERIFY(d.Sent.isEmpty());
    QVERIFY(d.Boxes->Boxes.isEmpty());
}

QTEST_MAIN(TestFormEdit)
#include "tst_FormEdit.moc"
