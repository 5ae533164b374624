#pragma once

// Ctrl+C (SIGINT) and a service or session stop (SIGTERM) request a stop the way the Stop button
// does: the current copy is abandoned and the operation winds up, writing what it has. Further
// signals only repeat the request, so that winding up is never cut short.

#include <QObject>

class QSocketNotifier;

// Called first thing in main(), so that a stop requested while the program starts is kept until
// the run reads it; the signals are unblocked too.
void InstallStopSignalHandlers();

// For a program with windows, which must also close them and save on the way out: installs the
// handlers and, while it lives, reports each signal on the event loop as well.
class TStopSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TStopSignalNotifier(QObject *parent = nullptr);
    ~TStopSignalNotifier() override;

signals:
    // The stop request is already set when this arrives.
    void Received();

private:
    void Drain();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
