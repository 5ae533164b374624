#include "FileCopy.h"

#include "FrontEnd.h"
#include "core/EventPump.h"
#include "core/RunFlags.h"
#include "core/platform/KernelCopy.h"
#include "core/platform/SystemError.h"

QString CopyFailureText(int error)
{
    if (StopFlag != RunFlagOff)
        return QStringLiteral("User Break. ");
    QString text = ErrorText(error);
    while (!text.isEmpty() && (text.back() <= u' ' || text.back() == u'.'))
        text.chop(1);
    return text;
}

TCopyResult CopyOneFile(const QString &Source, const QString &Target, FrontEnd &frontEnd)
{
    PumpEvents();
    const TKernelCopyResult result =
        CopyFileReplacing(Source, Target, StopFlag, [&frontEnd](qint64 fileSize, qint64 copied) {
            frontEnd.ProgressFileUpdate(fileSize, copied);
            PumpEvents();
            WaitWhilePaused();
        });
    if (result.Copied)
        return {true, QString(), 0};
    return {false, CopyFailureText(result.Error), result.Error};
}
