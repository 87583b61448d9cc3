/*
 * Runs a SimUnit on its own QThread: each piece of work is queued to Anchor, which lives on that
 * thread, through a blocking connection, so the caller waits until the work finishes.
 */
#include "SimUnitThread.h"

SimUnitThread::SimUnitThread()
    : Anchor(std::make_unique<QObject>())
{
    Thread.setObjectName(QStringLiteral("SimUnit"));
    Anchor->moveToThread(&Thread);
    Thread.start();
    // Its pty notifiers and timers belong to the thread they are made on.
    RunOnUnitThread([this] { Sim = new SimUnit; });
    connect(Sim, &SimUnit::FrameHandled, this, &SimUnitThread::FrameHandled, Qt::QueuedConnection);
}

SimUnitThread::~SimUnitThread()
{
    QThread* const Home = thread();
    RunOnUnitThread([this, Home] {
        delete Sim;
        Sim = nullptr;
        // Anchor is handed back before the thread quits, so its unique_ptr deletes it on the
        // owning thread.
        Anchor->moveToThread(Home);
    });
    Thread.quit();
    Thread.wait();
}

void SimUnitThread::RunOnUnitThread(const std::function<void()>& Work)
{
    QMetaObject::invokeMethod(Anchor.get(), Work, Qt::BlockingQueuedConnection);
}

quint16 SimUnitThread::Value(int Param)
{
    return Call([Param](SimUnit& S) { return S.Unit().Value(Param); });
}

void SimUnitThread::SetValue(int Param, quint16 Value)
{
    Call([Param, Value](SimUnit& S) { S.Unit().SetValue(Param, Value); });
}

int SimUnitThread::Layout()
{
    return Call([](SimUnit& S) { return S.Unit().Layout(); });
}
