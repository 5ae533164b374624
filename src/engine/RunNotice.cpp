/*
 * Turns the report of a finished backup into a title and a body and sends them as a desktop
 * notification. The checks run in a fixed order and the first that matches returns, so a single
 * cause decides the text. Only a run that gets past them all has its failures decide between
 * "done" and "failed".
 */
#include "RunNotice.h"

#include "core/platform/DesktopNotifications.h"
#include "core/platform/SystemError.h"

namespace
{

QString copiedText(const TBackupResult &result)
{
    // The first two counts appear even at zero, the others only above it: 12 copied, 1 failed and
    // 2 source errors give "12 files copied, 1 failed, 2 sources missing or unreadable".
    QString text =
        QStringLiteral("%1 files copied, %2 failed").arg(result.Copied).arg(result.Errors);
    if (result.SourceErrors > 0)
        text += QStringLiteral(", %1 sources missing or unreadable").arg(result.SourceErrors);
    if (result.LinkErrors > 0)
        text += QStringLiteral(", %1 folder links failed").arg(result.LinkErrors);
    if (result.Changed > 0)
        text += QStringLiteral(", %1 changed during their copy").arg(result.Changed);
    if (result.VersionLinks > 0)
        text += QStringLiteral(", %1 links left alone among the kept versions")
                    .arg(result.VersionLinks);
    return text;
}

} // namespace

TRunNotice MakeRunNotice(const QString &profileName, const BackupEngine::TBackupReport &report)
{
    const TBackupResult &result = report.Result;
    const QString subject = QStringLiteral("Backup of %1 ").arg(profileName);
    if (report.Status != BackupEngine::TBackupStatus::Ran)
        return {subject + QStringLiteral("failed"),
                QStringLiteral("The profile has no files or folders to back up.")};
    // Tested before the outcome, so even a run that copied everything is titled "failed" when a
    // record was not saved.
    if (!result.SaveError.isEmpty())
        return {subject + QStringLiteral("failed"),
                QStringLiteral("A record could not be saved: ") + result.SaveError};
    switch (result.Outcome) {
    case TRunOutcome::NoSpace:
        return {subject + QStringLiteral("failed"),
                QStringLiteral("Not enough free space: nothing was copied.")};
    case TRunOutcome::TargetFailed:
        return {subject + QStringLiteral("failed"),
                QStringLiteral("The target failed (%1): ").arg(ErrorText(result.TargetError)) +
                    copiedText(result)};
    case TRunOutcome::TargetUnreachable:
        return {subject + QStringLiteral("failed"),
                QStringLiteral("The backup target did not answer: nothing was copied.")};
    // A stop outranks failures: the title stays "stopped" even when the body counts some.
    case TRunOutcome::Stopped:
        return {subject + QStringLiteral("stopped"), copiedText(result)};
    case TRunOutcome::NoNewFiles:
    case TRunOutcome::Done:
        break;
    }
    const bool failed = result.HasFailures();
    // A run without new files can still have failures; the counts then replace the plain sentence,
    // which would not explain the title.
    const QString body = result.Outcome == TRunOutcome::NoNewFiles && !failed
                             ? QStringLiteral("No new files to copy.")
                             : copiedText(result);
    return {subject + (failed ? QStringLiteral("failed") : QStringLiteral("done")), body};
}

void NotifyRunEnd(const QString &profileName, const BackupEngine::TBackupReport &report,
                  const QString &logFile)
{
    const TRunNotice notice = MakeRunNotice(profileName, report);
    SendDesktopNotification(notice.Title, notice.Body, logFile);
}
