#include "StopSignals.h"

#include "core/RunFlags.h"

#include <csignal>

namespace
{

void requestStop(int)
{
    StopFlag.store(RunFlagOn);
}

} // namespace

void InstallStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // The handler is replaced by the default one as it runs: the next signal ends the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
