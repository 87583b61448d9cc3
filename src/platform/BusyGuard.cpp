/*
 * Counts nested pieces of work on a window and holds the window's close until it is idle. Only the
 * first Begin and the last End change the pointer and emit BusyChanged. A close refused by
 * HoldClose is released by TakeHeldClose once neither Depth nor the busy test reports work, after
 * which End or Retry closes Owner.
 */
#include "BusyGuard.h"

#include <QApplication>
#include <QWidget>

BusyGuard::BusyGuard(QWidget* Window, Pointer Shown)
    : QObject(Window)
    , Owner(Window)
    , Shown(Shown)
{
}

BusyGuard::~BusyGuard()
{
    // A window destroyed inside its work still gives the pointer back.
    if (Depth > 0 && Shown == Pointer::Busy)
        QApplication::restoreOverrideCursor();
}

void BusyGuard::Begin()
{
    // The old value is compared, so only a step from 0 to 1 starts the busy state.
    if (Depth++ > 0)
        return;
    if (Shown == Pointer::Busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    Q_EMIT BusyChanged(true);
}

void BusyGuard::End()
{
    Q_ASSERT(Depth > 0);
    if (--Depth > 0)
        return;
    if (Shown == Pointer::Busy)
        QApplication::restoreOverrideCursor();
    Q_EMIT BusyChanged(false);
    // After the handler that ended the work has unwound, never inside it.
    if (TakeHeldClose())
        QMetaObject::invokeMethod(Owner, &QWidget::close, Qt::QueuedConnection);
}

void BusyGuard::SetBusyTest(std::function<bool()> Test)
{
    BusyTest = std::move(Test);
}

bool BusyGuard::IsBusy() const
{
    return Depth > 0 || (BusyTest && BusyTest());
}

bool BusyGuard::HoldClose()
{
    // Each request overwrites CloseHeld, so an idle answer also drops an earlier hold.
    CloseHeld = IsBusy();
    return CloseHeld;
}

void BusyGuard::Retry()
{
    if (TakeHeldClose())
        Owner->close();
}

void BusyGuard::RetryLater()
{
    if (CloseHeld)
        QMetaObject::invokeMethod(this, &BusyGuard::Retry, Qt::QueuedConnection);
}

bool BusyGuard::TakeHeldClose()
{
    if (!CloseHeld || IsBusy())
        return false;
    CloseHeld = false;
    return true;
}
