/*
 * Stores the engine's calls in plain lists and passes some of them on to hooks that a test may
 * set. Calls that mark a stage of a run go into ProgressCalls in the order they came, so a test
 * can check the sequence. The frequent updates are not stored and only reach their hooks. Hooks
 * run inside the engine's call, so the engine goes on only when they return.
 */
#include "RecordingFrontEnd.h"

#include "engine/RunNotice.h"

namespace
{
QString joined(const QString &name, const QStringList &values)
{
    return (QStringList{name} + values).join(u' ');
}
} // namespace

void RecordingFrontEnd::ProgressSearchStart(const QString &Caption, qint64 Items)
{
    ProgressCalls.append(joined("ProgressSearchStart", {Caption, QString::number(Items)}));
}

void RecordingFrontEnd::ProgressSearchUpdate(const QString &, qint64 Done, qint64)
{
    // An unset hook is an empty std::function, and calling one would throw, so every hook is
    // tested first.
    if (OnSearchUpdate)
        OnSearchUpdate(Done);
}

void RecordingFrontEnd::ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                           qint64 Files)
{
    ProgressCalls.append(
        joined("ProgressSearchDone",
               {Caption, QString::number(Done), QString::number(Size), QString::number(Files)}));
}

void RecordingFrontEnd::ProgressCopyStart(const QString &Caption, qint64 TotalSize,
                                          qint64 TotalFiles)
{
    ProgressCalls.append(joined(
        "ProgressCopyStart", {Caption, QString::number(TotalSize), QString::number(TotalFiles)}));
    // Runs after the call is recorded, so the hook already finds it in ProgressCalls.
    if (OnCopyStart)
        OnCopyStart();
}

void RecordingFrontEnd::ProgressCopyUpdate(qint64 Done, qint64, qint64)
{
    if (OnCopyUpdate)
        OnCopyUpdate(Done);
}

void RecordingFrontEnd::ProgressFileUpdate(qint64 FileSize, qint64 Transferred)
{
    if (OnFileUpdate)
        OnFileUpdate(FileSize, Transferred);
}

void RecordingFrontEnd::ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                         qint64 Errors)
{
    ProgressCalls.append(
        joined("ProgressCopyDone",
               {Caption, QString::number(Done), QString::number(Bytes), QString::number(Errors)}));
    if (OnCopyDone)
        OnCopyDone();
}

void RecordingFrontEnd::ProgressSetError(const QString &Text)
{
    ErrorTexts.append(Text);
}

void RecordingFrontEnd::ShowMessageDialog(const QString &Title, const QString &Text)
{
    Dialogs.append(Title + QStringLiteral(": ") + Text);
}

bool RecordingFrontEnd::ShowConfirmDialog(const QString &Title, const QString &Text)
{
    Dialogs.append(Title + QStringLiteral(": ") + Text);
    // Read at the time of the question, so a hook can change the answer during a run. Unless a
    // test sets it, every question is answered with no.
    return ConfirmAnswer;
}

void RecordingFrontEnd::AddTextLine(const QString &Line)
{
    TextLines.append(Line);
    if (OnTextLine)
        OnTextLine(Line);
}

void RecordingFrontEnd::BackupEnded(const TRunNotice &notice)
{
    // The bar is a value of its own, so joined() puts a space on both sides of it.
    ProgressCalls.append(joined("BackupEnded", {notice.Title, "|", notice.Body}));
}
