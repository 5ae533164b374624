#include "CliCommands.h"
#include "core/platform/FileNames.h"
#include "core/platform/LocalTime.h"
#include "core/platform/StopSignals.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    InstallStopSignalHandlers();
    PinLocalTimeZone();
    // Taken from argv before Qt sees it: a path argument is bytes, and only FileNameToText keeps
    // every byte of it (QCoreApplication::arguments() replaces what is not valid UTF-8).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FileNameToText(argv[i]));
    QCoreApplication app(argc, argv);
    return RunCommandLine(arguments, QCoreApplication::applicationDirPath());
}
