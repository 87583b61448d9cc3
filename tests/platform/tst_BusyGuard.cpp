#include "BusyGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A window that holds its close while its guard says busy, as every window does.
class Window : public QWidget
{
public:
    explicit Window(BusyGuard::Pointer Shown = BusyGuard::Pointer::Unchanged)
        : Guard(new BusyGuard(this, Shown))
    {
    }

    BusyGuard* Guard;
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* Event) override
    {
        if (Guard->HoldClose()) {
            Event->ignore();
            return;
        }
        ++Closes;
        Event->accept();
    }
};

// Counts the queued calls an object receives.
class PostedCalls : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::MetaCall)
            ++Count;
        return false;
    }
};

} // namespace

class tst_BusyGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void NestedWorkIsOneBusySpanWithTheBusyPointer()
    {
        Window w(BusyGuard::Pointer::Busy);
        QSignalSpy changed(w.Guard, &BusyGuard::BusyChanged);
        {
            BusyGuard::Scope outer(*w.Guard);
            {
                BusyGuard::Scope inner(*w.Guard);
                QVERIFY(w.Guard->IsBusy());
            }
            QVERIFY(w.Guard->IsBusy());
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        QVERIFY(!w.Guard->IsBusy());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
    }

    // The close waits for the work, and comes after the handler that ended it.
    void CloseDuringWorkFollowsOnceItHasUnwound()
    {
        Window w;
        w.show();
        w.Guard->Begin();
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(w.Closes, 0);
        w.Guard->End();
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.Closes, 1);
    }

    void IdleCloseAndWorkWithoutACloseLeaveNothingHeld()
    {
        Window w;
        w.show();
        {
            BusyGuard::Scope work(*w.Guard);
        }
        QTest::qWait(20);
        QVERIFY(w.isVisible());
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Closes, 1);
    }

    // Work the window only waits for: the close goes ahead once a retry finds it over.
    void BusyTestHoldsTheCloseUntilARetryFindsItIdle()
    {
        Window w;
        bool lineBusy = true;
        w.Guard->SetBusyTest([&] { return lineBusy; });
        w.show();
        w.close();
        QVERIFY(w.isVisible());
        w.Guard->Retry();
        QVERIFY(w.isVisible());
        lineBusy = false;
        w.Guard->Retry();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Closes, 1);
        // Nothing is held any more.
        w.show();
        w.Guard->Retry();
        QVERIFY(w.isVisible());
    }

    // Called at the end of every request: it posts a retry only while a close is held.
    void RetryLaterPostsOnlyForAHeldClose()
    {
        Window w;
        bool lineBusy = true;
        w.Guard->SetBusyTest([&] { return lineBusy; });
        w.show();
        PostedCalls posted;
        w.Guard->installEventFilter(&posted);
        w.Guard->RetryLater();
        QCoreApplication::processEvents();
        QCOMPARE(posted.Count, 0);
        w.close();
        lineBusy = false;
        w.Guard->RetryLater();
        // Never inside the caller's own call.
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(posted.Count, 1);
        QCOMPARE(w.Closes, 1);
    }

    void WindowDestroyedInsideItsWorkGivesThePointerBack()
    {
        auto w = std::make_unique<Window>(BusyGuard::Pointer::Busy);
        w->Guard->Begin();
        QVERIFY(QApplication::overrideCursor());
        w.reset();
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(tst_BusyGuard)
#include "tst_BusyGuard.moc"
