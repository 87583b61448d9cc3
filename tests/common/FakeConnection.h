#pragma once

#include "ConnectionContext.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A recording connection context: the test sets the open flag, the busy flags,
// the slave address and the addressing mode; every call the model makes is
// logged in order as text ("DefineWrite(0,1,39,1000)", "Register(0,0,4095)",
// "Tag(40)", "SendOnce(0)", "DefineWriteBlock(4,1,0,90,4000)").
class FakeConnection : public ConnectionContext
{
public:
    bool Open = false;
    int Slave = 1;
    int Mode = 0;
    // Busy flags by handle; a handle not listed is free.
    QMap<int, bool> Busy;
    // When true, SendOnce marks its handle busy until the test frees it.
    bool BusyAfterSend = false;
    // Called at the end of every SendOnce, with the handle.
    std::function<void(int)> OnSendOnce;

    QStringList Calls;
    QMap<int, QVector<qint16>> Registers;  // request buffers by handle
    QString CurrentTag;
    int BlockQuantity = 0;

    bool IsOpen() const override { return Open; }
    bool IsBusy(int Handle) const override { return Busy.value(Handle, false); }

    bool DefineWrite(int Handle, int SlaveAddress, qint32 Address, qint32 Interval) override
    {
        Calls << QStringLiteral("DefineWrite(%1,%2,%3,%4)").arg(Handle).arg(SlaveAddress).arg(Address).arg(Interval);
        Registers[Handle] = QVector<qint16>(1, 0);
        return true;
    }

    bool DefineWriteBlock(int Handle, int SlaveAddress, qint32 Address, int Quantity, qint32 Interval) override
    {
        Calls << QStringLiteral("DefineWriteBlock(%1,%2,%3,%4,%5)")
                     .arg(Handle)
                     .arg(SlaveAddress)
                     .arg(Address)
                     .arg(Quantity)
                     .arg(Interval);
        Registers[Handle] = QVector<qint16>(Quantity, 0);
        BlockQuantity = Quantity;
        return true;
    }

    void SetRequestRegister(int Handle, int Index, qint16 Value) override
    {
        Calls << QStringLiteral("Register(%1,%2,%3)").arg(Handle).arg(Index).arg(Value);
        QVector<qint16>& buffer = Registers[Handle];
        if (Index >= buffer.size())
            buffer.resize(Index + 1);
        buffer[Index] = Value;
    }

    void SetTag(const QString& Tag) override
    {
        Calls << QStringLiteral("Tag(%1)").arg(Tag);
        CurrentTag = Tag;
    }

    void SendOnce(int Handle) override
    {
        Calls << QStringLiteral("SendOnce(%1)").arg(Handle);
        if (BusyAfterSend)
            Busy[Handle] = true;
        if (OnSendOnce)
            OnSendOnce(Handle);
    }

    int ModbusAddress() const override { return Slave; }
    int AddressingMode() const override { return Mode; }

    // The calls whose text starts with Prefix ("SendOnce", "Register(4,"...).
    QStringList CallsStartingWith(const QString& Prefix) const
    {
        QStringList out;
        for (const QString& call : Calls)
            if (call.startsWith(Prefix))
                out << call;
        return out;
    }
};
