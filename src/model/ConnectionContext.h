#pragma once

#include <QVector>
#include <QtGlobal>

// What the parameter model asks of the connection to the unit. Request
// handles, register addresses and register images are the connection's
// business; tests may hand the model a recording fake.
class ConnectionContext
{
public:
    virtual ~ConnectionContext() = default;

    // Pumps events until the single-write slot is free. False, and at once,
    // while the connection is closed or as soon as it closes: nothing can be
    // written then.
    virtual bool WaitForWriteSlot() = 0;
    // Sends Value to parameter Tag as one single write; the slot is free.
    virtual void WriteParam(int Tag, qint32 Value) = 0;
    // Sends parameters 1 .. Values.size() - 1 (indexed by parameter number) as
    // one block write; false, sending nothing, while the connection is closed.
    virtual bool WriteAll(const QVector<qint32>& Values) = 0;
};
