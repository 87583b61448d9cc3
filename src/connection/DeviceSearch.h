#pragma once

#include "CommSettings.h"
#include "MessageBoxService.h"

#include <QObject>

#include <functional>

class ConnectionSession;
class Mbaxp1;

// The device search without its window: one read of one register per slave
// address, each probe sent only when the previous one's outcome has arrived,
// optionally over every combination of baud and parity/stop settings. It opens
// and closes the connection itself and never starts the continuous read.
class DeviceSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProbeRegister = 1;
    static constexpr int ProbeInterval = 50;
    static constexpr int SearchTimeouts[5] = {120, 60, 30, 30, 30};
    static constexpr int LastBaudIndex = CommSettings::LastBaudIndex;
    static constexpr int LastParityStopIndex = CommSettings::LastParityStopIndex;

    // Read anew at every step, so changes during a search take effect at the next probe.
    struct Range
    {
        int From = 1;
        int To = 247;
        bool Vary = false;
    };
    using RangeSource = std::function<Range()>;

    // Probes through the session's control and steps its settings; the session's
    // own settings go back in when its window is left.
    DeviceSearch(ConnectionSession& Session, RangeSource ReadRange, QObject* Parent = nullptr);
    // A search still running closes the connection, so no probe outlives us.
    ~DeviceSearch() override;

    // The settings the probes start from, applied at once with the search time-out.
    void Load(int CommPort, int BaudIndex, int ParityStopIndex);
    // False when the connection could not be opened (its message sent as a Warning).
    bool Start();
    // The probe in flight still completes; its outcome ends the search.
    void Stop() { StopSearch = true; }

    bool IsSearching() const { return Searching; }
    int CurrentAddress() const { return Address; }
    int DevicesFound() const { return Found; }
    int SearchBaudIndex() const { return BaudIndex; }
    int SearchParityStopIndex() const { return ParityStopIndex; }

    // Steps to the next combination: 38400 O1, E1, N2, N1, 19200 O1 ... 2400 N1.
    // False, with both indexes left alone, once all twenty have been tried.
    static bool NextCommSettings(int& BaudIndex, int& ParityStopIndex, bool First);
    static int SearchTimeoutFor(int BaudIndex);

public Q_SLOTS:
    // The outcome of the probe in flight: 0 answered, else the control's error code.
    void FoundDevice(int Error);

Q_SIGNALS:
    // The connection is open; the first probe follows at once.
    void SearchStarted();
    void ProbeSent(int Address, int BaudIndex, int ParityStopIndex);
    void DeviceFound(int Address, int BaudIndex, int ParityStopIndex, int Count);
    void SearchEnded();
    // A failure for the window to show; it comes before the search ends.
    void Warning(const RuleMessage& Message);

private:
    void SendSearchRequest();
    void SetNextCommSettings(bool First);
    void EndSearch();

    ConnectionSession& Session;
    Mbaxp1& Control;
    RangeSource ReadRange;
    int CommPort = 1;
    int BaudIndex = LastBaudIndex;
    int ParityStopIndex = 0;
    int Address = 1;
    int Found = 0;
    bool StopSearch = false;
    bool Searching = false;
    // An outcome that arrives while no probe of ours is out is not ours.
    bool ProbeOutstanding = false;
};
