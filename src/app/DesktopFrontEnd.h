#pragma once

// The desktop program's front end of the engine: the progress window, the program's own dialogs
// and text viewer, the folder picker, the main window's status line and the Logs window.

#include "engine/FrontEnd.h"
#include "ui/widgets/WindowPlaces.h"

#include <functional>
#include <memory>

class TForm1;
class TFormLogs;
class TProgressForm;
class TProgressModel;

class TDesktopFrontEnd : public FrontEnd
{
public:
    // The progress window and the text viewer keep their places in `places`.
    TDesktopFrontEnd(TForm1 &form1, TFormLogs &formLogs, const QString &logFile,
                     TWindowPlaces &places);
    ~TDesktopFrontEnd() override;

    // The progress window while one exists.
    TProgressForm *ProgressForm() const { return m_progress.get(); }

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
    void ProgressClose() override;
    void ProgressToFront() override;

    void ShowMessageDialog(const QString &Title, const QString &Text) override;
    bool ShowConfirmDialog(const QString &Title, const QString &Text) override;

    void OpenTextBox() override;
    void AddTextLine(const QString &Line) override;
    bool TextBoxClosed() override;
    void FinishTextBox() override;
    void CloseTextBox() override;

    // Notifies the end of a run while none of the program's windows is active: the user has
    // turned to other work and would not see the summary.
    void BackupEnded(const TRunNotice &notice) override;

    void echoStatus(const QString &Text) override;
    void ShowLogsWindow() override;

private:
    // The window of a starting phase, shown without modality: made when missing, where it was
    // last closed on its screen, the first time over the window that was active when it was made.
    TProgressForm &StartProgress();
    // Shows the window's new state; nothing when there is no window.
    void UpdateProgress(const std::function<void(TProgressModel &)> &operation);

    TForm1 &m_form1;
    TFormLogs &m_formLogs;
    const QString m_logFile;
    TWindowPlaces &m_places;
    std::unique_ptr<TProgressForm> m_progress;
};
