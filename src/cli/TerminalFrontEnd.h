#pragma once

// The command-line tool's front end: what the desktop program shows in windows goes to the
// terminal. Messages, summaries and the new-file report go to standard output; the progress
// window becomes one self-updating line on standard error. Nothing is asked: the backup's
// target and history choice come from the command line, and questions are answered No.

#include "ProgressLine.h"
#include "engine/FrontEnd.h"
#include "engine/ProgressModel.h"

#include <QList>
#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>

class LogBuffer;

class TerminalFrontEnd : public FrontEnd
{
public:
    // `log` (optional) is the log whose new error lines a failed backup lists.
    TerminalFrontEnd(QTextStream &out, QTextStream &err, bool showProgress,
                     const LogBuffer *log = nullptr);

    // The status line's last text (the closing summary of a backup).
    const QString &LastStatus() const { return m_lastStatus; }
    // The files the new-file check reported.
    const QList<TNewFileReport> &NewFiles() const { return m_newFiles; }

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
    void ProgressToFront() override {}
    void ShowMessageDialog(const QString &Title, const QString &Text) override;
    bool ShowConfirmDialog(const QString &Title, const QString &Text) override;
    void OpenTextBox() override {}
    void AddTextLine(const QString &Line) override;
    bool TextBoxClosed() override { return false; }
    void FinishTextBox() override {}
    void CloseTextBox() override {}
    void NewFileFound(const TNewFileReport &file) override { m_newFiles.append(file); }
    void echoStatus(const QString &Text) override { m_lastStatus = Text; }
    void ShowLogsWindow() override;
    // What ShowLogsWindow shows for the log `lines` (added since the operation began) of the log
    // file `fileName`: their error messages on standard error, and where the log is.
    void ShowLogErrors(const QStringList &lines, const QString &fileName);

private:
    TProgressModel &model();
    // Applies an update to the window's model, when there is a window, and redraws the line.
    void update(const std::function<void(TProgressModel &)> &operation);
    void printLine(const QString &text);

    QTextStream &m_out;
    QTextStream &m_err;
    TProgressLine m_line;
    std::unique_ptr<TProgressModel> m_model;
    const LogBuffer *m_log;
    qsizetype m_logStart = 0;
    QString m_lastStatus;
    QList<TNewFileReport> m_newFiles;
};
