#pragma once

#include <QString>

// The desktop program from start to end: the application object with its title and style, the
// shell hand-off, the program's windows over the Data folder beside the executable, the message
// loop, and what is written on the way out. Returns the process exit code.
int RunFernhold(int argc, char **argv);

// The program's windows over the Data folder of `programFolder`, from the single-instance check
// to the end of the message loop, within an existing application object: a second start hands
// over and returns at once. Returns the process exit code; when it returns, the log and the
// settings are written and the Data folder is free.
int RunProgram(const QString &programFolder);
