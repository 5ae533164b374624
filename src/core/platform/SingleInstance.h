#pragma once

// One program per `Data` folder: the desktop program and the command-line tool both take a lock
// named after the folder's absolute path, so two of them never write the same data files.
//
// The desktop program's first instance also listens on a local socket of the same name. A
// later start finds the lock held, hands one message over to the running instance and ends;
// the running instance then restores, raises and activates its main window. Taking the lock
// first serialises starts that overlap.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit TSingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The command-line tool's start: true when the lock was free and is now held.
    bool TryLock();
    enum class TStart {
        Running,    // this process is the running instance: it holds the lock and hears hand-overs
        HandedOver, // another instance runs and has been handed over to: this process ends
        InUse,      // the folder is held by a program that takes no hand-over (fernhold-cli)
    };
    // The desktop program's start.
    TStart CheckPreviousInstance();

    // Tells a hand-over whether the running instance's window is minimised.
    void SetMinimisedQuery(std::function<bool()> query) { m_isMinimised = std::move(query); }

    // Lock and socket names of a `Data` folder: the same for every spelling of its path.
    static QString InstanceName(const QString &dataFolder);

signals:
    // A second start was handed over; `wasMinimised` tells whether the window was minimised
    // when it arrived.
    void HandOverReceived(bool wasMinimised);

private:
    void listen();
    // False when no running instance took the message.
    bool sendHandOver();
    void readHandOver();

    QString m_name;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool()> m_isMinimised;
};
