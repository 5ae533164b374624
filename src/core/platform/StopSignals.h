#pragma once

// Ctrl+C (SIGINT) and a service stop (SIGTERM) request a stop the way the Stop button does:
// the current copy is abandoned and the operation winds up, writing what it has. A second
// signal of the same kind ends the process at once.

void InstallStopSignalHandlers();
