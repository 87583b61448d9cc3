#pragma once

#include "BootLoaderLibrary.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

// The boot loader library on a serial port. A call sends its request and
// waits for the reply in a local event loop, so the window keeps running;
// closing the port from inside such a wait ends the call with PortNotOpen, a
// line lost during it with PortWriteFailed. A line lost while no call waits
// closes the device and is reported through LineLost.
class SerialBootLoader : public QObject, public BootLoaderLibrary
{
    Q_OBJECT

public:
    // "COM<n>" names go through Resolve to a device path; other names are paths.
    using CommPortResolver = std::function<QString(int CommPort)>;
    explicit SerialBootLoader(CommPortResolver Resolve = {}, QObject* Parent = nullptr);
    ~SerialBootLoader() override;

    qint32 OpenPIC(const QString& PortName, qint32 BitRate, qint32 ReadTimeoutMs) override;
    void ClosePIC(qint32 Handle) override;
    qint16 ReadPIC(qint32 Handle, const BootRequest& Request, std::span<quint8> Buffer) override;
    qint16 WritePIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Data) override;
    qint16 VerifyPIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Expected) override;
    qint16 SendGetPacket(qint32 Handle, std::span<quint8> Packet, int BytesToSend, int MaxReply, int Retries) override;

private:
    struct Port;
    // Checks a reply's payload; 0 when it is the one asked for.
    using ReplyCheck = std::function<int(const QByteArray& Reply)>;

    int Transact(qint32 Handle, const QByteArray& Request, int ExpectedReply, int Retries, const ReplyCheck& Check,
                 QByteArray& Reply);
    int Exchange(Port& P, const QByteArray& Request, int ExpectedReply, QByteArray& Reply);
    int ReadInto(qint32 Handle, const BootRequest& Request, QByteArray& Data);
    void LineFailed(qint32 Handle);

    CommPortResolver Resolve;
    std::map<qint32, std::shared_ptr<Port>> Ports;
    qint32 NextHandle = 1;
};
