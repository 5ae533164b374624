#pragma once

// A front end for engine tests: records what the engine shows, answers its questions as set up,
// and lets a test act at the moments a window would let the user act (a chunk reported, a file
// done, a line added).

#include "engine/FrontEnd.h"

#include <QStringList>
#include <functional>

class RecordingFrontEnd : public FrontEnd
{
public:
    // --- what the engine showed ---
    // Progress calls other than the per-file and per-chunk ones, e.g.
    // "ProgressCopyDone Copy Done. 3 3072 1".
    QStringList ProgressCalls;
    // "Title: text" of every message dialog and confirmation.
    QStringList Dialogs;
    QStringList StatusLines;
    QStringList TextLines;
    QStringList ErrorTexts;
    int ProgressToFrontCalls = 0;
    int LogsWindowShown = 0;
    int TextBoxFinished = 0;

    // --- answers ---
    bool ConfirmAnswer = false;
    bool TextBoxClosedByUser = false;

    // --- hooks ---
    std::function<void(qint64 fileSize, qint64 transferred)> OnFileUpdate;
    std::function<void(qint64 done)> OnCopyUpdate;
    std::function<void()> OnCopyStart;
    // The copy summary shows (in the desktop program it waits for a click).
    std::function<void()> OnCopyDone;
    std::function<void(qint64 done)> OnSearchUpdate;
    std::function<void(const QString &line)> OnTextLine;

    void ProgressSearchStart(const QString &Caption, qint64 Items) override;
    void ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found) override;
    void ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                            qint64 Files) override;
    void ProgressCopyStart(const QString &Caption, qint64 TotalSize, qint64 TotalFiles) override;
    void ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors) override;
    void ProgressFileUpdate(qint64 FileSize, qint64 Transferred) override;
    void ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                          qint64 Errors) override;
    void ProgressSetError(const QString &Text) override;
    void ProgressClose() override {}
    void ProgressToFront() override { ++ProgressToFrontCalls; }
    void ShowMessageDialog(const QString &Title, const QString &Text) override;
    bool ShowConfirmDialog(const QString &Title, const QString &Text) override;
    void OpenTextBox() override { TextLines.clear(); }
    void AddTextLine(const QString &Line) override;
    bool TextBoxClosed() override { return TextBoxClosedByUser; }
    void FinishTextBox() override { ++TextBoxFinished; }
    void CloseTextBox() override {}
    void echoStatus(const QString &Text) override { StatusLines.append(Text); }
    void ShowLogsWindow() override { ++LogsWindowShown; }
    // Recorded among the progress calls: "BackupEnded <title> | <text>".
    void BackupEnded(const TRunNotice &notice) override;
};
