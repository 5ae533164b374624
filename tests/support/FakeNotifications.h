#pragma once

// A private session bus (dbus-daemon --session, started here) with a desktop's notification
// service on it, as far as a sender sees it: the title, text and actions of every notification.
// The service answers on a thread of its own, so that a sender in the test's thread that waits
// for the reply gets one.

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // "title | text | actions" of each notification so far.
    QStringList Seen() const;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int);

private:
    mutable QMutex m_lock;
    QStringList m_seen;
};

class PrivateSessionBus
{
public:
    ~PrivateSessionBus();

    // Starts the bus; false with the reason in `whyNot` where it cannot run (dbus-daemon is
    // missing).
    bool Start(QString &whyNot);
    QString Address() const { return m_address; }

    // Puts the notification service on the bus (a fresh one: nothing seen yet) or takes it off.
    bool StartService();
    void StopService();
    QStringList Seen() const { return m_service ? m_service->Seen() : QStringList(); }

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_serviceThread;
    FakeNotificationService *m_service = nullptr;
};
