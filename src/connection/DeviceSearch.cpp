/*
 * Runs a probe-by-probe slave search over the session's control: Start opens the port and sends
 * the first one-register read, and each outcome handed to FoundDevice counts a find, advances the
 * address and either sends the next probe or ends the search. When the range varies, passing the
 * last address wraps to the first, closes the port, steps to the next baud and parity/stop pair
 * and reopens. StopSearch, set by Stop or by running out of pairs, is checked only at an outcome,
 * so the probe in flight finishes first.
 */
#include "DeviceSearch.h"

#include "CommSettings.h"
#include "ConnectionSession.h"
#include "Mbaxp1.h"
#include "MessageBoxService.h"
#include "RequestHandles.h"

DeviceSearch::DeviceSearch(ConnectionSession& Session, RangeSource ReadRange, QObject* Parent)
    : QObject(Parent), Session(Session), Control(Session.Control()), ReadRange(std::move(ReadRange))
{
    Q_ASSERT(this->ReadRange);
}

DeviceSearch::~DeviceSearch()
{
    if (Searching)
        Control.CloseConnection();
}

int DeviceSearch::SearchTimeoutFor(int BaudIndex)
{
    // An index outside 0..LastBaudIndex falls back to the last entry instead of reading past the
    // table.
    return SearchTimeouts[(BaudIndex >= 0 && BaudIndex <= LastBaudIndex) ? BaudIndex : LastBaudIndex];
}

void DeviceSearch::Load(int Port, int Baud, int ParityStop)
{
    CommPort = Port;
    BaudIndex = Baud;
    ParityStopIndex = ParityStop;
    Session.SetCommProperties(CommPort, BaudIndex, ParityStopIndex, SearchTimeoutFor(BaudIndex));
}

bool DeviceSearch::NextCommSettings(int& Baud, int& ParityStop, bool First)
{
    int NextBaud = First ? LastBaudIndex : Baud;
    // First starts one past the last pair so the decrement lands on LastParityStopIndex; from Baud
    // 2, ParityStop 0 the parity/stop index wraps to the last one and Baud drops to 1.
    int NextParityStop = (First ? LastParityStopIndex + 1 : ParityStop) - 1;
    if (NextParityStop < 0) {
        NextParityStop = LastParityStopIndex;
        --NextBaud;
    }
    if (NextBaud < 0)
        return false;
    Baud = NextBaud;
    ParityStop = NextParityStop;
    return true;
}

void DeviceSearch::SetNextCommSettings(bool First)
{
    if (!NextCommSettings(BaudIndex, ParityStopIndex, First)) {
        StopSearch = true;
        return;
    }
    Session.SetCommProperties(CommPort, BaudIndex, ParityStopIndex, SearchTimeoutFor(BaudIndex));
}

bool DeviceSearch::Start()
{
    if (Searching)
        return true;
    const Range Limits = ReadRange();
    Address = Limits.From;
    // A varying search starts from the first pair, replacing the baud and parity/stop that Load
    // put in.
    if (Limits.Vary)
        SetNextCommSettings(true);
    if (!Control.OpenConnection()) {
        const int Code = Control.LastError();
        Q_EMIT Warning({QStringLiteral("Error %1. %2").arg(Code).arg(CommSettings::MbaxpErrorDesc(Code)),
                        MsgBox::OkOnly | MsgBox::Exclamation, QString()});
        return false;
    }
    Searching = true;
    StopSearch = false;
    Found = 0;
    Q_EMIT SearchStarted();
    SendSearchRequest();
    return true;
}

void DeviceSearch::SendSearchRequest()
{
    Q_EMIT ProbeSent(Address, BaudIndex, ParityStopIndex);
    if (!Control.DefineRead(RequestHandles::SearchHandle, Address, ProbeRegister, 1, ProbeInterval)) {
        Q_EMIT Warning({QStringLiteral("Read Error: %1").arg(Control.LastError()), MsgBox::OkOnly | MsgBox::Exclamation,
                        QString()});
        EndSearch();
        return;
    }
    ProbeOutstanding = true;
    Control.SendOnce(RequestHandles::SearchHandle);
}

void DeviceSearch::FoundDevice(int Error)
{
    // Ignoring outcomes while no probe is out keeps a late or second completion from advancing the
    // address twice.
    if (!ProbeOutstanding)
        return;
    ProbeOutstanding = false;
    if (Error == 0) {
        ++Found;
        Q_EMIT DeviceFound(Address, BaudIndex, ParityStopIndex, Found);
    }
    const Range Limits = ReadRange();
    ++Address;
    if (Limits.Vary && Address > Limits.To) {
        Address = Limits.From;
        Control.CloseConnection();
        SetNextCommSettings(false);
        // A failed reopen makes the next probe fail in turn; the search moves on.
        if (!StopSearch)
            Control.OpenConnection();
    }
    if (Address <= Limits.To && !StopSearch) {
        SendSearchRequest();
        return;
    }
    EndSearch();
}

void DeviceSearch::EndSearch()
{
    Control.CloseConnection();
    Searching = false;
    Q_EMIT SearchEnded();
}
