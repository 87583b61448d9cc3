#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Work that runs nested event loops (a write waiting for the line, a search,
// a boot-loader step) can be re-entered and can see its window close under
// it. While such work runs the window is busy: its commands ask IsBusy(), the
// busy pointer shows if wanted, and a close asked for meanwhile is held and
// done once the outermost piece of work has unwound.
class BusyGuard : public QObject
{
    Q_OBJECT
public:
    enum class Pointer { Unchanged, Busy };

    // Window: the window whose close is held; it owns the guard.
    explicit BusyGuard(QWidget* Window, Pointer Shown = Pointer::Unchanged);
    ~BusyGuard() override;

    // Busy for the lifetime of the scope; scopes nest.
    class Scope
    {
    public:
        explicit Scope(BusyGuard& Guard) : Guard(Guard) { Guard.Begin(); }
        ~Scope() { Guard.End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BusyGuard& Guard;
    };

    // For work that starts and ends in different handlers (signals).
    void Begin();
    void End();
    // Work the window does not run itself but waits for, such as a request
    // of the line still running; Retry() once it may have ended.
    void SetBusyTest(std::function<bool()> Test);
    bool IsBusy() const;

    // True when busy: the caller ignores the close, which follows once the
    // window is idle. False: no close is held and the caller closes now.
    bool HoldClose();
    // For a busy test that may have turned false, called outside any work
    // (from a queued signal): a held close goes ahead now if the window is idle.
    void Retry();
    // Retry() from the event loop, queued only while a close is held: called
    // at every end of such work, it wakes the loop no more than needed.
    void RetryLater();

Q_SIGNALS:
    void BusyChanged(bool Busy);

private:
    bool TakeHeldClose();

    QWidget* Owner;
    Pointer Shown;
    std::function<bool()> BusyTest;
    int Depth = 0;
    bool CloseHeld = false;
};
