/*
 * Holds off sleep and the screen saver through two independent D-Bus requests, one to logind on
 * the system bus and one on the session bus. SetEnabled passes only real changes on to Apply, so
 * requests and releases alternate and a held cookie is not overwritten by a second request.
 * Failures end as an empty optional in callBus and are not reported further.
 */
#include "AntiSleep.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace
{

// A bus that answers late must not hold up the start of a backup for long.
constexpr int kInhibitCallTimeoutMs = 2000;

const QString kReason = QStringLiteral("A backup is running");
const QString kApplication = QStringLiteral("Fernhold");

// The reply's arguments, or nothing when the bus or the service is missing or refuses.
std::optional<QList<QVariant>> callBus(QDBusConnection bus, const QString &service,
                                       const QString &path, const QString &interface,
                                       const QString &method, const QList<QVariant> &arguments)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // Blocks the calling thread. A timeout comes back as an error message, so it fails the type
    // check below like a refusal does.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kInhibitCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QList<QVariant>> callLogin(const QString &method, const QList<QVariant> &arguments)
{
    return callBus(QDBusConnection::systemBus(), "org.freedesktop.login1",
                   "/org/freedesktop/login1", "org.freedesktop.login1.Manager", method, arguments);
}

std::optional<QList<QVariant>> callScreenSaver(const QString &method,
                                               const QList<QVariant> &arguments)
{
    return callBus(QDBusConnection::sessionBus(), "org.freedesktop.ScreenSaver",
                   "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", method,
                   arguments);
}

} // namespace

void TAntiSleep::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    // Recorded whatever the buses answer: a failed request is not tried again until the value has
    // gone to false and back.
    FEnabled = value;
    Apply(value);
}

void TAntiSleep::Apply(bool enable)
{
    if (!enable) {
        m_sleepInhibitor = QDBusUnixFileDescriptor();
        // UnInhibit needs the cookie that Inhibit returned; there is none when that request
        // failed.
        if (m_screenSaverCookie)
            callScreenSaver("UnInhibit", {*m_screenSaverCookie});
        m_screenSaverCookie.reset();
        return;
    }
    const auto login = callLogin("Inhibit", {"sleep:idle", kApplication, kReason, "block"});
    // The stored copy keeps the descriptor open after the reply is gone.
    if (login && !login->isEmpty())
        m_sleepInhibitor = login->first().value<QDBusUnixFileDescriptor>();
    // Asked for even when logind gave nothing, as either inhibitor is useful alone.
    const auto screenSaver = callScreenSaver("Inhibit", {kApplication, kReason});
    if (screenSaver && !screenSaver->isEmpty())
        m_screenSaverCookie = screenSaver->first().toUInt();
}

TAntiSleep &AntiSleep()
{
    static TAntiSleep instance;
    return instance;
}
