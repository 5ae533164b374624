#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a run of the command-line tool left: its exit status (-1 when it crashed or did not end
// within a minute) and its two outputs.
struct TToolRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the built fernhold-cli with `arguments` (in `environment`) to its end. Events are
// processed meanwhile, so that a desktop program in the test's own process can serve it.
TToolRun RunTool(const QStringList &arguments,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Makes the profile "Docs" in the Data folder `data` with the tool, as a user would, and adds
// `paths` to it (with --allow-missing, so that one may be missing). True when every step
// succeeded.
bool MakeProfileWithTool(const QString &data, const QStringList &paths);
