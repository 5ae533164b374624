/*
 * Runs the command-line tool as a child process and collects its exit code and output, and
 * prepares a profile through such runs. RunTool() alternates between this process's events and
 * short waits for the child, so neither holds up the other for long.
 */
#include "ToolRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

TToolRun RunTool(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(FERNHOLD_CLI_PATH, arguments);
    const QDeadlineTimer limit(60000);
    while (tool.state() != QProcess::NotRunning && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        tool.waitForFinished(10);
    }
    // A tool still running at the limit is killed, which counts as a crash exit and so gives -1
    // below.
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
    }
    TToolRun run;
    run.ExitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.Out = QString::fromUtf8(tool.readAllStandardOutput());
    run.Err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

bool MakeProfileWithTool(const QString &data, const QStringList &paths)
{
    bool made = RunTool({"--data", data, "create", "Docs"}).ExitCode == 0;
    // Once a step has failed, && skips the remaining runs.
    for (const QString &path : paths)
        made =
            made && RunTool({"--data", data, "add", "Docs", path, "--allow-missing"}).ExitCode == 0;
    return made;
}
