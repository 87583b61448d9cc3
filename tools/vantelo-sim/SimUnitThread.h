#pragma once

#include "SimUnit.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The simulated unit on a thread of its own, so that the work of whoever
// talks to it (a long repaint, a nested event loop) never holds back its
// answers. Its state is reached only through Call, which runs on the unit's
// thread while the caller waits; FrameHandled comes again on the caller's
// thread.
class SimUnitThread : public QObject
{
    Q_OBJECT
public:
    SimUnitThread();
    ~SimUnitThread() override;

    // Runs Work(unit) on the unit's thread and returns what it returns.
    template <class Work>
    auto Call(Work&& W) -> std::invoke_result_t<Work&, SimUnit&>
    {
        using Result = std::invoke_result_t<Work&, SimUnit&>;
        if constexpr (std::is_void_v<Result>) {
            RunOnUnitThread([&] { W(*Sim); });
        } else {
            std::optional<Result> Out;
            RunOnUnitThread([&] { Out.emplace(W(*Sim)); });
            return std::move(*Out);
        }
    }

    // The first unit's parameter values and register layout.
    quint16 Value(int Param);
    void SetValue(int Param, quint16 Value);
    int Layout();

Q_SIGNALS:
    void FrameHandled(int Slave, int FunctionCode, bool Taken);

private:
    void RunOnUnitThread(const std::function<void()>& Work);

    QThread Thread;
    // Lives on Thread while it runs: what Call's work is queued to.
    std::unique_ptr<QObject> Anchor;
    // Made, used and deleted on Thread.
    SimUnit* Sim = nullptr;
};
