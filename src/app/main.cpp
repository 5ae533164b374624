/*
 * Installs the stop-signal handlers before the desktop program starts.
 */
#include "StartUp.h"
#include "core/platform/StopSignals.h"

int main(int argc, char **argv)
{
    InstallStopSignalHandlers();
    return RunFernhold(argc, argv);
}
