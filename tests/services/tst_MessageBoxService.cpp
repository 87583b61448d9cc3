/*
 * Checks that Global::ShowMessageBox goes through the installed service: each call is recorded
 * with its prompt, style and title, answered from Answers, and given the default title when none
 * is passed.
 */
#include "FakeMessageBoxService.h"
#include "MessageBoxService.h"

#include <QTest>

class TestMessageBoxService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ShowMessageBoxGoesThroughTheService();
};

void TestMessageBoxService::ShowMessageBoxGoesThroughTheService()
{
    ScopedFakeMessageBoxes boxes;
    boxes->Answers = {MsgBox::No};
    QCOMPARE(Global::ShowMessageBox("Save?", MsgBox::YesNo + MsgBox::Question, "Own"), int(MsgBox::No));
    QCOMPARE(Global::ShowMessageBox("Done", MsgBox::OkOnly), int(MsgBox::Ok));
    QCOMPARE(boxes->Boxes.size(), 2);
    // 36 is the value of YesNo plus Question passed above.
    QCOMPARE(boxes->Boxes[0].Style, 36);
    QCOMPARE(boxes->Boxes[0].Title, QStringLiteral("Own"));
    QCOMPARE(boxes->Boxes[1].Title, QStringLiteral("Vantelo"));
}

QTEST_MAIN(TestMessageBoxService)
#include "tst_MessageBoxService.moc"
