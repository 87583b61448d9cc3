#pragma once

#include "ConnectionContext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A recording connection: the test sets the open flag and whether the
// single-write slot is busy; every write the model asks for is logged in order
// as text ("Write(40,4095)", "WriteAll").
class FakeConnection : public ConnectionContext
{
public:
    bool Open = false;
    // The single-write slot; the wait pumps events while it is busy.
    bool SlotBusy = false;
    // When true, a single write keeps the slot busy until the test frees it.
    bool BusyAfterSend = false;
    // Called at the end of every single write, with the parameter and its value.
    std::function<void(int, qint32)> OnWrite;

    QStringList Calls;
    // The values of the last whole-set write, by parameter number.
    QVector<qint32> Block;

    bool WaitForWriteSlot() override
    {
        while (Open && SlotBusy)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return Open;
    }

    void WriteParam(int Tag, qint32 Value) override
    {
        Calls << QStringLiteral("Write(%1,%2)").arg(Tag).arg(Value);
        if (BusyAfterSend)
            SlotBusy = true;
        if (OnWrite)
            OnWrite(Tag, Value);
    }

    bool WriteAll(const QVector<qint32>& Values) override
    {
        if (!Open)
            return false;
        Calls << QStringLiteral("WriteAll");
        Block = Values;
        return true;
    }

    // "parameter=value" of every single write, in order.
    QStringList Writes() const
    {
        QStringList out;
        for (const QString& call : Calls)
            if (call.startsWith(QLatin1String("Write(")))
                out << call.mid(6).chopped(1).replace(QLatin1Char(','), QLatin1Char('='));
        return out;
    }
};
