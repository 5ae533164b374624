#pragma once

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus): a title, a body, and an action that opens
// the log. A notification is a courtesy: without a session bus, or with no service answering,
// nothing happens and nothing is reported.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

// True when the service took the notification. The action "Open log" opens `logFile` with the
// desktop's default program, as long as this process runs.
bool SendDesktopNotification(const QString &title, const QString &body, const QString &logFile);

// Opens the log of a notification whose action the user chose (one for the process, made by
// the first notification sent).
class TNotificationActions : public QObject
{
    Q_OBJECT

public:
    void Watch(QDBusConnection bus, uint id, const QString &logFile);

public slots:
    void ActionInvoked(uint id, const QString &action);

private:
    QHash<uint, QString> m_logFiles;
};
