#pragma once

#include "BootLoaderLibrary.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <map>
#include <optional>

// A boot loader library for tests: memory in maps, every call recorded, and
// a hook that can answer a call with a code of its choice (or click Abort).
class FakeBootLoader : public BootLoaderLibrary
{
public:
    enum class Kind { Open, Close, Read, Write, Verify, Packet };
    struct Call
    {
        Kind What;
        BootRequest Request;
        QByteArray Data; // written or expected data, or the packet sent
        int MaxReply = 0;
        int Retries = 0;
    };

    // Called before each call is carried out; a value replaces its result.
    std::function<std::optional<int>(const Call&)> Hook;

    QList<Call> Calls;
    std::map<quint32, quint8> Program; // command 1/2/3 space; absent bytes read 0xFF
    std::map<quint32, quint8> Eeprom;  // command 4/5 space
    int Major = 1;
    int Minor = 5;
    bool OpenFails = false;

    int Count(Kind What) const;

    qint32 OpenPIC(const QString& PortName, qint32 BitRate, qint32 ReadTimeoutMs) override;
    void ClosePIC(qint32 Handle) override;
    qint16 ReadPIC(qint32 Handle, const BootRequest& Request, std::span<quint8> Buffer) override;
    qint16 WritePIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Data) override;
    qint16 VerifyPIC(qint32 Handle, const BootRequest& Request, std::span<const quint8> Expected) override;
    qint16 SendGetPacket(qint32 Handle, std::span<quint8> Packet, int BytesToSend, int MaxReply, int Retries) override;

private:
    std::optional<int> Record(Call C);
    std::map<quint32, quint8>& Space(quint8 Command);
};
