/*
 * Asks the session bus's notification service to show a title and body, waits for its reply, and
 * files the log's path under the id that the reply carries. When the service later signals that an
 * action was chosen, the receiver looks the id up and opens that log. The signal arrives through
 * Qt's event loop, so the action works only while one is running.
 */
#include "DesktopNotifications.h"

#include "Shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kOpenLogAction = QStringLiteral("open-log");
// A service that hangs must not hold up the end of a run, nor a scheduled tool, for D-Bus's
// default 25 seconds.
constexpr int kNotifyCallTimeoutMs = 3000;

} // namespace

bool SendDesktopNotification(const QString &title, const QString &body, const QString &logFile)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // In the order Notify expects: program name, id to replace (0 for a new notification), icon,
    // title, body, actions as pairs of key and label, hints, and a timeout of -1, which leaves it
    // to the service.
    call << QStringLiteral("Fernhold") << uint(0) << QString() << title << body
         << QStringList{kOpenLogAction, QStringLiteral("Open log")} << QVariantMap() << -1;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kNotifyCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    static TNotificationActions actions;
    actions.Watch(bus, reply.arguments().first().toUInt(), logFile);
    return true;
}

void TNotificationActions::Watch(QDBusConnection bus, uint id, const QString &logFile)
{
    if (m_logFiles.isEmpty())
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                    SLOT(ActionInvoked(uint, QString)));
    m_logFiles.insert(id, logFile);
}

void TNotificationActions::ActionInvoked(uint id, const QString &action)
{
    // An id not filed here is ignored, and taking the path out makes a repeated signal for one id
    // open nothing.
    if (action == kOpenLogAction && m_logFiles.contains(id))
        ShellOpen(m_logFiles.take(id));
}
