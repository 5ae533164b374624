/*
 * Splits the engine's front-end calls between the desktop windows and the relay that
 * THandedOverCommands sets for the length of one command. Calls that only show something go
 * through both(), windows first and then the relay. Calls that expect a reader or an answer go
 * through attended(), which picks exactly one of the two. The relay is not owned here, so it must
 * be cleared before it is destroyed.
 */
#include "RelayedFrontEnd.h"

TRelayedFrontEnd::TRelayedFrontEnd(FrontEnd &desktop) : m_desktop(desktop) {}

void TRelayedFrontEnd::ProgressSearchStart(const QString &Caption, qint64 Items)
{
    both([&](FrontEnd &front) { front.ProgressSearchStart(Caption, Items); });
}

void TRelayedFrontEnd::ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found)
{
    both([&](FrontEnd &front) { front.ProgressSearchUpdate(Caption, Done, Found); });
}

void TRelayedFrontEnd::ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                          qint64 Files)
{
    // While relaying, the windows miss this summary, but ProgressClose still reaches them and ends
    // their progress display.
    attended().ProgressSearchDone(Caption, Done, Size, Files);
}

void TRelayedFrontEnd::ProgressCopyStart(const QString &Caption, qint64 TotalSize,
                                         qint64 TotalFiles)
{
    both([&](FrontEnd &front) { front.ProgressCopyStart(Caption, TotalSize, TotalFiles); });
}

void TRelayedFrontEnd::ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors)
{
    both([&](FrontEnd &front) { front.ProgressCopyUpdate(Done, Bytes, Errors); });
}

void TRelayedFrontEnd::ProgressFileUpdate(qint64 FileSize, qint64 Transferred)
{
    both([&](FrontEnd &front) { front.ProgressFileUpdate(FileSize, Transferred); });
}

void TRelayedFrontEnd::ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                        qint64 Errors)
{
    attended().ProgressCopyDone(Caption, Done, Bytes, Errors);
}

void TRelayedFrontEnd::ProgressSetError(const QString &Text)
{
    both([&](FrontEnd &front) { front.ProgressSetError(Text); });
}

void TRelayedFrontEnd::ProgressClose()
{
    both([](FrontEnd &front) { front.ProgressClose(); });
}

void TRelayedFrontEnd::ProgressToFront()
{
    // Goes to the windows alone, relay or not.
    m_desktop.ProgressToFront();
}

void TRelayedFrontEnd::ShowMessageDialog(const QString &Title, const QString &Text)
{
    attended().ShowMessageDialog(Title, Text);
}

bool TRelayedFrontEnd::ShowConfirmDialog(const QString &Title, const QString &Text)
{
    // The answer decides what the engine does next, so one side must give it; both() drops return
    // values and could not serve here.
    return attended().ShowConfirmDialog(Title, Text);
}

void TRelayedFrontEnd::OpenTextBox()
{
    attended().OpenTextBox();
}

void TRelayedFrontEnd::AddTextLine(const QString &Line)
{
    attended().AddTextLine(Line);
}

void TRelayedFrontEnd::BackupEnded(const TRunNotice &notice)
{
    // Dropped while relaying, because THandedOverCommands::run calls NotifyRunEnd itself after the
    // backup returns; passing it on would announce the run twice.
    if (!m_relay)
        m_desktop.BackupEnded(notice);
}

void TRelayedFrontEnd::NewFileFound(const TNewFileReport &file)
{
    attended().NewFileFound(file);
}

bool TRelayedFrontEnd::TextBoxClosed()
{
    return attended().TextBoxClosed();
}

void TRelayedFrontEnd::FinishTextBox()
{
    attended().FinishTextBox();
}

void TRelayedFrontEnd::CloseTextBox()
{
    attended().CloseTextBox();
}

void TRelayedFrontEnd::echoStatus(const QString &Text)
{
    both([&](FrontEnd &front) { front.echoStatus(Text); });
}

void TRelayedFrontEnd::ShowLogsWindow()
{
    both([](FrontEnd &front) { front.ShowLogsWindow(); });
}
