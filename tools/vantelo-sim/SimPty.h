#pragma once

#include "SimModbusUnit.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// The unit's end of a pseudo-terminal. It keeps the other end open too, so a
// master closing and reopening the line never hangs it up.
class SimPty : public QObject
{
    Q_OBJECT
public:
    explicit SimPty(QObject* Parent = nullptr);
    ~SimPty() override;

    bool Open(QString* ErrorText);
    // Both ends go: a master on the line sees its device vanish. Open again
    // makes a new one.
    void Close();
    // The device path a master opens.
    QString SlavePath() const { return Path; }
    // The settings the master last put on the line.
    SimLine Line() const;
    void Send(const QByteArray& Bytes);

Q_SIGNALS:
    void Received(const QByteArray& Bytes);

private:
    void ReadAvailable();
    void WritePending();

    int MasterFd = -1;
    int SlaveFd = -1;
    QString Path;
    QByteArray Outgoing;
    std::unique_ptr<QSocketNotifier> ReadNotifier;
    std::unique_ptr<QSocketNotifier> WriteNotifier;
};
