#include "cli/CliCommands.h"
#include "core/platform/LocalTime.h"
#include "core/platform/StopSignals.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    InstallStopSignalHandlers();
    return RunCommandLine(app.arguments().mid(1), QCoreApplication::applicationDirPath());
}
