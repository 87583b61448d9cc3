/*
 * Tests the platform services in two states: before PlatformServices::Install is called, when the
 * message box, file dialog, URL opener, program lookup and program starter each answer at once as
 * closed or failed, and after it, when real Qt dialogs open and programs really start. Qt Test
 * runs the slots in declaration order, so the uninstalled case runs before any Install call. Tests
 * that open a modal window arm OnNextModal first, because the call that opens the window blocks
 * until it closes.
 */
#include "Global.h"
#include "MessageBoxService.h"
#include "PlatformServices.h"
#include "Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Runs Act on the modal window that opens next, once it is up.
void OnNextModal(const std::function<void(QWidget*)>& Act)
{
    // A repeating heap timer rather than a single shot: the modal window only appears once the
    // blocking call below has started its own event loop, and the timer keeps firing inside that
    // loop until a visible modal widget exists.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, Act] {
        QWidget* modal = QApplication::activeModalWidget();
        // No modal window yet, or not yet shown: try again on the next tick.
        if (!modal || !modal->isVisible())
            return;
        // Stops first so that Act runs once; deleteLater defers deleting the timer until this slot
        // has returned.
        poll->stop();
        poll->deleteLater();
        Act(modal);
    });
    poll->start();
}

} // namespace

class TestPlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A program without windows gets no box or dialog: each answers as closed at once.
    void WithoutPlatformNothingOpens_data()
    {
        // Each style is paired with the answer a closed box gives: Ok for an Ok-only box, No for
        // yes/no and Cancel when Cancel is offered.
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(MsgBox::OkOnly | MsgBox::Exclamation) << int(MsgBox::Ok);
        QTest::newRow("yes/no") << int(MsgBox::YesNo) << int(MsgBox::No);
        QTest::newRow("yes/no/cancel") << int(MsgBox::YesNoCancel) << int(MsgBox::Cancel);
    }
    void WithoutPlatformNothingOpens()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        QCOMPARE(Global::ShowMessageBox("Prompt", style), answer);
        QVERIFY(Services::FileDialogs().GetOpenFileName(nullptr, {}, "All (*)", {}, {}).isEmpty());
        // With nothing installed every service reports failure: an empty file name, false for
        // opening and starting, and an empty path even when looking up sh.
        QVERIFY(!Services::UrlOpener().OpenUrl("mailto:nobody@example.invalid"));
        QVERIFY(Services::ProgramLookup().FindProgram("sh").isEmpty());
        QVERIFY(!Services::ProgramStarter().StartDetached("/bin/true", {}));
    }

    // Installed, the real box opens over the owner window and returns the button clicked.
    void InstalledBoxIsShownOverItsOwner()
    {
        PlatformServices::Install();
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Makes owner the window that later boxes open over; the test checks below that the box's
        // parent widget is this window.
        Global::SetMessageBoxService(nullptr, &owner);
        QString text;
        QWidget* parent = nullptr;
        OnNextModal([&](QWidget* Modal) {
            auto* box = qobject_cast<QMessageBox*>(Modal);
            // Any other modal window is closed so that the blocking call returns and the
            // comparisons fail, instead of the test hanging.
            if (!box) {
                Modal->close();
                return;
            }
            text = box->text();
            parent = box->parentWidget();
            // Clicking Yes closes the box and makes ShowMessageBox return Yes.
            box->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(Global::ShowMessageBox("Save changes?", MsgBox::YesNoCancel | MsgBox::Question), int(MsgBox::Yes));
        QCOMPARE(text, QString("Save changes?"));
        QCOMPARE(parent, &owner);
        // Undoes the owner setting before owner goes out of scope.
        Global::SetMessageBoxService(nullptr);
    }

    // A message laid out in columns still shows every character as written:
    // markup, ampersands, quotes and runs of blanks, each line as it was.
    void ColumnsShowTheTextAsWritten()
    {
        PlatformServices::Install();
        QStringList shown;
        OnNextModal([&](QWidget* Modal) {
            // Reads the label by the object name QMessageBox gives it and turns its text into
            // plain text the way the label shows it: as HTML when it is rich text or looks like
            // it, as plain text otherwise.
            const auto* label = Modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QTextDocument document;
            if (label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                document.setHtml(label->text());
            else
                document.setPlainText(label->text());
            shown = document.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            Modal->close();
        });
        // The tab puts " a  b" and the rest of the first line into separate columns, which the
        // plain text gives as separate lines; the blank line from the doubled CR LF is dropped by
        // SkipEmptyParts, leaving three lines with the markup, quotes and blanks unchanged.
        QCOMPARE(Global::ShowMessageBox(" a  b\t<b>c</b> & \"d\"\r\n\r\nlast", MsgBox::OkOnly), int(MsgBox::Ok));
        QCOMPARE(shown, QStringList({" a  b", "<b>c</b> & \"d\"", "last"}));
    }

    void InstalledStarterFindsAndStartsPrograms()
    {
        PlatformServices::Install();
        // Finds a real shell through the lookup, so the start below does not depend on where sh is
        // installed.
        const QString shell = Services::ProgramLookup().FindProgram("sh");
        QVERIFY(!shell.isEmpty());
        QVERIFY(Services::ProgramStarter().StartDetached(shell, {"-c", "exit 0"}));
        // A path that cannot exist must be reported as a failed start.
        QVERIFY(!Services::ProgramStarter().StartDetached("/nonexistent/program", {}));
    }

    void InstalledDialogIsAFileDialog()
    {
        PlatformServices::Install();
        bool dialog = false;
        OnNextModal([&](QWidget* Modal) {
            dialog = qobject_cast<QFileDialog*>(Modal) != nullptr;
            Modal->close();
        });
        // The dialog is closed without a choice, so the name returned is empty; the temp directory
        // gives it a starting folder that exists.
        QVERIFY(Services::FileDialogs().GetOpenFileName(nullptr, {}, "All (*)", {}, QDir::tempPath()).isEmpty());
        QVERIFY(dialog);
    }
};

QTEST_MAIN(TestPlatformServices)
#include "tst_PlatformServices.moc"
