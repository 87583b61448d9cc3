#pragma once

#include "SimBootLoader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// A pseudo-terminal whose far end is an in-process simulated boot loader,
// served on the Qt event loop. With a bit rate, each reply is held back
// until request and reply would have crossed a real line at that rate.
class SimBootPty : public QObject
{
public:
    explicit SimBootPty(int PaceBitRate = 0, QObject* Parent = nullptr);
    ~SimBootPty() override;

    bool IsOpen() const { return Master >= 0; }
    QString Path() const { return SlavePath; }
    // Bytes both ways so far: the wire time floor is this x 10 bits / bit rate.
    qint64 WireBytes() const { return BytesIn + BytesOut; }

    SimBootLoader Loader;
    // When set, answers in place of Loader (replies no boot loader would send).
    std::function<QByteArray(const QByteArray& Received)> Responder;

private:
    void OnReadable();
    void Send(const QByteArray& Bytes);
    void WriteMaster(const QByteArray& Bytes);

    int Master = -1;
    int SlaveHold = -1; // keeps the slave open so the master never sees EIO
    QString SlavePath;
    QSocketNotifier* Notifier = nullptr;
    int PaceBitRate;
    qint64 BytesIn = 0, BytesOut = 0, PendingIn = 0;
    QElapsedTimer Clock;
    qint64 LineFreeNs = 0;
};
