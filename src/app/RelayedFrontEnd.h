#pragma once

// The engine's front end in the desktop program: its windows, and while a command that the
// command-line tool handed over runs, the tool as well. Such a run is unattended: the progress
// window shows it, but what would wait for someone at the desktop (the summaries, messages,
// questions and the new-file viewer) goes to the tool alone, which prints it.

#include "engine/FrontEnd.h"

class TRelayedFrontEnd : public FrontEnd
{
public:
    explicit TRelayedFrontEnd(FrontEnd &desktop);

    // The tool's front end while its command runs; null for the windows alone.
    void SetRelay(FrontEnd *relay) { m_relay = relay; }
    bool Relaying() const { return m_relay != nullptr; }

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
    void echoStatus(const QString &Text) override;
    void ShowLogsWindow() override;
    void NewFileFound(const TNewFileReport &file) override;
    // A handed-over run always ends with a notification of its own, once it has saved.
    void BackupEnded(const TRunNotice &notice) override;

private:
    // Where a call that waits for the user goes: the tool while relaying, else the windows.
    FrontEnd &attended() { return m_relay ? *m_relay : m_desktop; }
    // A call that only shows goes to the windows, and to the tool while relaying.
    template <typename Call> void both(Call call)
    {
        call(m_desktop);
        if (m_relay)
            call(*m_relay);
    }

    FrontEnd &m_desktop;
    FrontEnd *m_relay = nullptr;
};
