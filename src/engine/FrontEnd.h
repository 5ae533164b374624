#pragma once

// Everything the engine shows to the user goes through this interface: the progress window,
// the message and confirmation dialogs, the text viewer of the new-file check, the main
// window's status line and the Logs window. The desktop program implements it with its
// windows, the command-line tool with terminal output, the tests with a recorder.
//
// The texts the progress window shows are made by TProgressModel, which a front end keeps
// while a progress window exists.

#include "core/platform/FileTime.h"

#include <QString>

struct TRunNotice;

// One file the new-file check reports: as it is now, and as the history holds it (both texts
// empty when the history does not know the file).
struct TNewFileReport {
    QString Path;
    qint64 Size = 0;
    TFileTime Modified = 0;
    QString RecordedSize;
    QString RecordedDate;
};

class FrontEnd
{
public:
    virtual ~FrontEnd() = default;

    // --- progress window ---
    // The two start operations create the window when none exists (which clears PauseFlag but
    // keeps a stop request); the others do nothing without one.
    virtual void ProgressSearchStart(const QString &Caption, qint64 Items) = 0;
    virtual void ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found) = 0;
    // Turns the window into the search summary and returns when the user closes it.
    virtual void ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                    qint64 Files) = 0;
    virtual void ProgressCopyStart(const QString &Caption, qint64 TotalSize, qint64 TotalFiles) = 0;
    // After each file.
    virtual void ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors) = 0;
    // After each chunk of the file being copied.
    virtual void ProgressFileUpdate(qint64 FileSize, qint64 Transferred) = 0;
    // Turns the window into the copy summary and returns when the user closes it.
    virtual void ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                  qint64 Errors) = 0;
    virtual void ProgressSetError(const QString &Text) = 0;
    virtual void ProgressClose() = 0;
    virtual void ProgressToFront() = 0;

    // --- dialogs ---
    virtual void ShowMessageDialog(const QString &Title, const QString &Text) = 0;
    // True when the user answers Yes.
    virtual bool ShowConfirmDialog(const QString &Title, const QString &Text) = 0;

    // --- text viewer ---
    virtual void OpenTextBox() = 0;
    virtual void AddTextLine(const QString &Line) = 0;
    // True once the user has asked to close the viewer.
    virtual bool TextBoxClosed() = 0;
    // Shows the viewer modally until the user closes it.
    virtual void FinishTextBox() = 0;
    virtual void CloseTextBox() = 0;
    // Each file the new-file check reports, beside its line in the viewer, for a front end that
    // hands the report to scripts. Nothing by default.
    virtual void NewFileFound(const TNewFileReport &) {}

    // --- end of a backup ---
    // The run's outcome, once it is known and before its summary waits for the user: a front end
    // can tell a user who is not watching. Nothing by default.
    virtual void BackupEnded(const TRunNotice &) {}

    // --- main window ---
    virtual void echoStatus(const QString &Text) = 0;
    // Shows the Logs window (not modal), as after a backup in which copies failed.
    virtual void ShowLogsWindow() = 0;
};
