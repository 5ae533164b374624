#pragma once

// A front end in another process: the desktop program runs a command that the command-line
// tool handed over, and the tool shows it as it shows a run of its own. Each front-end call
// becomes one channel line (the word "front", the call's name, its arguments), and on the other
// side ReplayFrontEndCall makes the same call on the tool's terminal front end, so that the
// tool prints what a direct run prints. The operation's last line carries its outcome, from
// which the tool makes its exit status as after a direct run.

#include "BackupEngine.h"
#include "FrontEnd.h"
#include "core/platform/CommandChannel.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

class LogBuffer;

class TFrontEndEncoder : public FrontEnd
{
public:
    using TSink = std::function<void(const QByteArray &line)>;
    // `log` is the log whose lines, from now on, ShowLogsWindow carries along.
    TFrontEndEncoder(TSink sink, const LogBuffer &log);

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
    // Answered No, as the tool answers every question.
    bool ShowConfirmDialog(const QString &Title, const QString &Text) override;
    void OpenTextBox() override;
    void AddTextLine(const QString &Line) override;
    bool TextBoxClosed() override { return false; }
    void FinishTextBox() override;
    void CloseTextBox() override;
    void echoStatus(const QString &Text) override;
    void ShowLogsWindow() override;
    void NewFileFound(const TNewFileReport &file) override;

private:
    void send(const QString &call, const QStringList &arguments = {});

    TSink m_sink;
    const LogBuffer &m_log;
    qsizetype m_logStart;
};

// The log lines a relayed ShowLogsWindow carries, and the log's file name.
using TShowRelayedLog = std::function<void(const QStringList &lines, const QString &fileName)>;

// Makes on `front` the call that the fields of a "front" line encode; a relayed ShowLogsWindow
// goes to `showLog`. False when the call is unknown or its fields do not fit.
bool ReplayFrontEndCall(const QStringList &fields, FrontEnd &front, const TShowRelayedLog &showLog);

// How a handed-over operation ended: a backup's report, or a count's or check's outcome (none
// when it did not run); and whether a stop was requested by its end.
struct TRelayedEnd {
    bool IsBackup = false;
    BackupEngine::TBackupReport Report;
    std::optional<TScanOutcome> Scan;
    bool Stopped = false;
};
QByteArray EncodeBackupEnd(const BackupEngine::TBackupReport &report, bool stopped);
QByteArray EncodeScanEnd(std::optional<TScanOutcome> outcome, bool stopped);
// The end a "backup" or "scan" line holds; nothing when the line is no such end.
std::optional<TRelayedEnd> DecodeRelayedEnd(const TChannelLine &line);
