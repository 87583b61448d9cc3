#include "ControlConnectionContext.h"

#include "ConnectionState.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "RequestHandles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

namespace {

// The wait re-checks the slot at least this often, in case the slot frees
// without posting an event.
constexpr int SlotRecheckMs = 50;

constexpr int SingleWriteInterval = 1000;
constexpr int WriteAllInterval = 4000;

} // namespace

bool ControlConnectionContext::WaitForWriteSlot()
{
    if (!Control.IsOpen())
        return false;
    if (!Control.IsBusy(RequestHandles::SingleWriteHandle))
        return true;
    QTimer recheck;
    recheck.start(SlotRecheckMs);
    while (Control.IsBusy(RequestHandles::SingleWriteHandle)) {
        // A connection closed meanwhile ends the wait; the value is then kept offline.
        if (!Control.IsOpen())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return Control.IsOpen();
}

// The completion handling reads the parameter back from the control's tag.
void ControlConnectionContext::WriteParam(int Tag, qint32 Value)
{
    Control.DefineWrite(RequestHandles::SingleWriteHandle, State.ModbusAddress, Tag - State.AddressingMode,
                        SingleWriteInterval);
    Control.SetRequestRegister(RequestHandles::SingleWriteHandle, 0, Global::SignedWord(Value));
    Control.SetTag(QString::number(Tag));
    Control.SendOnce(RequestHandles::SingleWriteHandle);
}

bool ControlConnectionContext::WriteAll(const QVector<qint32>& Values)
{
    if (!Control.IsOpen())
        return false;
    SendWholeSet(Values);
    return true;
}

// Parameter p sits at buffer position p - 1, the register its single write uses.
void ControlConnectionContext::SendWholeSet(const QVector<qint32>& Values)
{
    const int quantity = Values.size() - 1;
    Control.DefineWriteBlock(RequestHandles::WriteAllHandle, State.ModbusAddress, 1 - State.AddressingMode, quantity,
                             WriteAllInterval);
    for (int p = 1; p <= quantity; ++p)
        Control.SetRequestRegister(RequestHandles::WriteAllHandle, p - 1, Global::SignedWord(Values[p]));
    Control.SendOnce(RequestHandles::WriteAllHandle);
}
