#include "UserServices.h"

#include <QProcess>
#include <QStandardPaths>

namespace
{
// A user manager answers at once; one that hangs must not hold up the tool.
constexpr int kSystemctlTimeoutMs = 15000;
} // namespace

bool RunUserSystemctl(const QStringList &arguments)
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty())
        return false;
    QProcess process;
    // Its complaints ("Failed to connect to bus") are answered by the caller's own message.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(systemctl, QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForFinished(kSystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
