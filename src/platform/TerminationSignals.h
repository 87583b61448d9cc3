#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP handled on the event loop instead of ending the
// program where it stands. The handler only writes the signal's number into a
// pipe; the loop reads it and emits Received. Work that runs without processing
// events, such as a save, therefore ends before the signal is seen. One at a
// time; the default handling comes back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* Parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // True once Received has been emitted.
    bool Caught() const { return CaughtMark; }

Q_SIGNALS:
    void Received(int Signal);

private:
    void ReadPipe();

    int Pipe[2] = {-1, -1};
    QSocketNotifier* Notifier = nullptr;
    bool CaughtMark = false;
};
