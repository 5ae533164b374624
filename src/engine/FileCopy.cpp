/*
 * Copies one file on the calling thread and turns the outcome into the run's result and failure
 * text. Both CopyOneFile overloads hand StopFlag and the same progress routine to
 * CopyFileReplacing, and CopyResultOf translates what comes back. StopFlag is read again when a
 * failure text is made, so the wording depends on that moment as well as on the error number.
 */
#include "FileCopy.h"

#include "FrontEnd.h"
#include "core/platform/SystemError.h"
#include "core/runloop/MessagePump.h"
#include "core/runloop/RunFlags.h"

QString CopyFailureLine(const QString &source, const QString &target, const QString &failure)
{
    return QStringLiteral("Error: ") + source + QStringLiteral("  ->  ") + target +
           QStringLiteral("   (Error = ") + failure + u')';
}

QString CopyFailureText(int error)
{
    // A requested stop wins over any error number: even a full disk then reads "User Break. ",
    // returned untrimmed with its trailing blank.
    if (StopFlag != RunFlagOff)
        return QStringLiteral("User Break. ");
    QString text = ErrorText(error);
    // A text ending in ".\r\n" loses all three characters, one per pass; the empty check must
    // precede back().
    while (!text.isEmpty() && (text.back() <= u' ' || text.back() == u'.'))
        text.chop(1);
    return text;
}

namespace
{

// Reports each chunk, keeps the windows alive and holds the copy while the user pauses.
TKernelCopyProgress progressTo(FrontEnd &frontEnd)
{
    // Holds the front end by reference, so it must outlive the copy. The pause comes last, after
    // the chunk has been reported.
    return [&frontEnd](qint64 fileSize, qint64 copied) {
        frontEnd.ProgressFileUpdate(fileSize, copied);
        PumpEvents();
        WaitWhilePaused();
    };
}

} // namespace

TCopyResult CopyOneFile(const QString &Source, const TTargetFolder &Folder, const QString &Target,
                        FrontEnd &frontEnd, bool TargetSeenMissing,
                        const TKeptVersionPlace *KeepReplaced, TOwnership Ownership)
{
    PumpEvents();
    return CopyResultOf(CopyFileReplacing(Source, Folder, Target, StopFlag, progressTo(frontEnd),
                                          TargetSeenMissing, KeepReplaced, Ownership));
}

TCopyResult CopyOneFile(const TFileDescriptor &Source, const TTargetFolder &Folder,
                        const QString &Target, FrontEnd &frontEnd, bool TargetSeenMissing)
{
    PumpEvents();
    return CopyResultOf(CopyFileReplacing(Source, Folder, Target, StopFlag, progressTo(frontEnd),
                                          TargetSeenMissing));
}

TCopyResult CopyResultOf(const TKernelCopyResult &result)
{
    if (result.Copied)
        return {.Copied = true,
                .KeptReplaced = result.KeptReplaced,
                .SourceSize = result.SourceSize,
                .SourceModified = result.SourceModified,
                .NotKept = result.NotKept};
    // Tested before the general text, so the link's path is named even while a stop is requested.
    if (!result.LinkInTheWay.isEmpty())
        return LinkInTheWayFailure(result.Error, result.LinkInTheWay);
    return {false, result.Error, CopyFailureText(result.Error)};
}

TCopyResult LinkInTheWayFailure(int Error, const QString &path)
{
    return {false, Error, QStringLiteral("A symbolic link is in the way: ") + path};
}

TCopyResult TargetFolderFailure(const TTargetFolder &Folder)
{
    // Without a default label, a compiler can warn when an outcome is added but not handled here.
    switch (Folder.Outcome()) {
    case TTargetFolder::TOutcome::LeavesTarget:
        return {false, Folder.Error(), QStringLiteral("The target path leaves the backup target")};
    case TTargetFolder::TOutcome::LinkInTheWay:
        return LinkInTheWayFailure(Folder.Error(), Folder.FailedAt());
    case TTargetFolder::TOutcome::Opened:
    case TTargetFolder::TOutcome::Failed:
        break;
    }
    return {false, Folder.Error(), CopyFailureText(Folder.Error())};
}
