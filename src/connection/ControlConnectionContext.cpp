#include "ControlConnectionContext.h"

#include "ConnectionState.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "UnitParams.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

namespace {

// The wait re-checks the slot at least this often, in case the slot frees
// without posting an event.
constexpr int SlotRecheckMs = 50;

constexpr int SingleWriteInterval = 1000;

} // namespace

bool ControlConnectionContext::WaitForWriteSlot()
{
    if (!Control.IsOpen())
        return false;
    if (!Control.IsBusy(UnitParams::SingleWriteHandle))
        return true;
    QTimer recheck;
    recheck.start(SlotRecheckMs);
    while (Control.IsBusy(UnitParams::SingleWriteHandle)) {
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
    Control.DefineWrite(UnitParams::SingleWriteHandle, State.ModbusAddress, Tag - State.AddressingMode,
                        SingleWriteInterval);
    Control.SetRequestRegister(UnitParams::SingleWriteHandle, 0, Global::SignedWord(Value));
    Control.SetTag(QString::number(Tag));
    Control.SendOnce(UnitParams::SingleWriteHandle);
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
    Control.DefineWriteBlock(UnitParams::WriteAllHandle, State.ModbusAddress, 1 - State.AddressingMode, quantity,
                             UnitParams::WriteAllInterval);
    for (int p = 1; p <= quantity; ++p)
        Control.SetRequestRegister(UnitParams::WriteAllHandle, p - 1, Global::SignedWord(Values[p]));
    Control.SendOnce(UnitParams::WriteAllHandle);
}
