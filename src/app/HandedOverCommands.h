#pragma once

// The desktop program's side of the command-line tool's hand-over: a backup, count or check
// that fernhold-cli hands over on the single-instance socket runs here as if it had been
// started from the main window with the given target (no folder picker, no confirmation). Its
// front-end calls and its outcome go back to the tool, and a stop from the tool (Ctrl+C, or the
// tool ending) stops it as the Stop button does. One operation runs at a time: a command that
// finds another one running waits for it, or is answered "busy" when the tool asked not to wait.
// Only commands for this program's own Data folder are taken.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class BackupEngine;
class DataStore;
class LogBuffer;
class QLocalSocket;
class TForm1;
class TRelayedFrontEnd;
struct TChannelLine;

class THandedOverCommands : public QObject
{
    Q_OBJECT

public:
    THandedOverCommands(DataStore &store, LogBuffer &log, BackupEngine &engine,
                        TRelayedFrontEnd &front, TForm1 &form1);

    // Takes `socket` over, with the tool's request line.
    void Accept(QLocalSocket *socket, const QByteArray &request);

private:
    struct TWaiting {
        QPointer<QLocalSocket> Socket;
        QByteArray Request;
    };
    bool busy() const;
    void runWaiting();
    void run(QLocalSocket *socket, const TChannelLine &request);
    // Sends the last line and closes the connection.
    static void finish(QLocalSocket *socket, const QByteArray &line);

    DataStore &m_store;
    LogBuffer &m_log;
    BackupEngine &m_engine;
    TRelayedFrontEnd &m_front;
    TForm1 &m_form1;
    bool m_running = false;
    QList<TWaiting> m_waiting;
    QTimer m_retry;
};
