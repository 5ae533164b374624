#pragma once

// One program per `Data` folder: the desktop program and the command-line tool both take a lock
// named after the folder's real path, so two of them never write the same data files, however
// the folder was named. The program that takes the lock removes what saves that were killed
// half-way left in the folder.
//
// The desktop program's first instance also listens on a local socket of the same name. A
// later start finds the lock held, hands one message over to the running instance and ends;
// the running instance then restores, raises and activates its main window. Taking the lock
// first serialises starts that overlap. The command-line tool uses the same socket to hand a
// command over to the running program (see CommandChannel).
//
// The lock and the socket live in a folder only this user can reach ($XDG_RUNTIME_DIR, or a
// private folder in /tmp): in /tmp itself another user could take the names first, or connect
// and hand the program commands.

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    // Throws std::runtime_error when no private folder for the lock and the socket can be had.
    explicit TSingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The command-line tool's start: true when the lock was free and is now held (or already was).
    bool TryLock();
    enum class TStart {
        Running,    // this process is the running instance: it holds the lock and hears hand-overs
        HandedOver, // another instance runs and has been handed over to: this process ends
        InUse,      // the folder is held by a program that takes no hand-over (fernhold-cli)
    };
    // The desktop program's start.
    TStart CheckPreviousInstance();

    // A connection to the running desktop program, for a command of the tool; null when no
    // program listens (the folder is free, or another fernhold-cli holds it).
    std::unique_ptr<QLocalSocket> ConnectToRunningProgram();

    // Tells a hand-over whether the running instance's window is minimised.
    void SetMinimisedQuery(std::function<bool()> query) { m_isMinimised = std::move(query); }

    // Lock and socket names of a `Data` folder: the same for every spelling of its path.
    static QString InstanceName(const QString &dataFolder);
    // The folder that holds the locks and sockets of this user's instances.
    static QString PrivateFolder();

signals:
    // A second start was handed over; `wasMinimised` tells whether the window was minimised
    // when it arrived.
    void HandOverReceived(bool wasMinimised);
    // A command line of the tool arrived on `socket` (its first line is `request`); the receiver
    // answers on it and deletes it when done.
    void CommandReceived(QLocalSocket *socket, const QByteArray &request);

private:
    void listen();
    // False when no running instance took the message.
    bool sendHandOver();
    void readHandOver();

    QString m_dataFolder;
    QString m_path;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool()> m_isMinimised;
};
