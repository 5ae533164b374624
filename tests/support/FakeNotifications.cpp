/*
 * Runs a dbus-daemon as a child process and puts a recording object on it under the desktop's
 * notification name. Start() must succeed first, because StartService() connects to the address
 * read there. Notify() then runs in the service's thread while Seen() is called from the test's
 * thread, so both take the same lock. StopService() undoes a start in reverse, and both the
 * destructor and the next StartService() go through it.
 */
#include "FakeNotifications.h"

#include <QDBusConnection>
#include <QMutexLocker>
#include <QStandardPaths>

namespace
{
const QString kConnection = QStringLiteral("fake-notification-service");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
} // namespace

QStringList FakeNotificationService::Seen() const
{
    QMutexLocker locked(&m_lock);
    return m_seen;
}

uint FakeNotificationService::Notify(const QString &, uint, const QString &, const QString &summary,
                                     const QString &body, const QStringList &actions,
                                     const QVariantMap &, int)
{
    QMutexLocker locked(&m_lock);
    m_seen << summary + " | " + body + " | " + actions.join(',');
    return uint(m_seen.size());
}

PrivateSessionBus::~PrivateSessionBus()
{
    StopService();
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateSessionBus::Start(QString &whyNot)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
        whyNot = "dbus-daemon is not installed (package dbus-daemon): no private session bus "
                 "for a fake notification service";
        return false;
    }
    // With --nofork the daemon stays the direct child, so the destructor's kill() reaches it.
    m_daemon.start(daemon, {"--session", "--nofork", "--print-address"});
    if (!m_daemon.waitForReadyRead(10000)) {
        whyNot = "dbus-daemon did not start: " + m_daemon.errorString();
        return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

bool PrivateSessionBus::StartService()
{
    StopService();
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kConnection);
    if (!bus.isConnected())
        return false;
    m_service = new FakeNotificationService;
    m_serviceThread.start();
    // Moved before it is registered, so no call can arrive while it still belongs to the caller's
    // thread.
    m_service->moveToThread(&m_serviceThread);
    return bus.registerObject("/org/freedesktop/Notifications", m_service,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(kService);
}

void PrivateSessionBus::StopService()
{
    if (!m_service)
        return;
    QDBusConnection bus(kConnection);
    bus.unregisterService(kService);
    bus.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus(kConnection);
    m_serviceThread.quit();
    // The thread must have ended before the delete, as Notify() could still be running in it.
    m_serviceThread.wait();
    delete m_service;
    m_service = nullptr;
}
