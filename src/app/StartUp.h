#pragma once

// The desktop program from start to end: the application object with its title and style, the
// shell hand-off, the program's windows over the Data folder beside the executable, the message
// loop, and what is written on the way out. Returns the process exit code.
int RunFernhold(int argc, char **argv);
