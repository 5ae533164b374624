#pragma once

// What the command-line tool needs to know about its terminal.

// True when standard error is a terminal (a self-updating progress line makes sense there).
bool StandardErrorIsTerminal();
// True when standard input is a terminal (someone is there to answer a question).
bool StandardInputIsTerminal();
// Columns of the terminal on standard error; 80 when it cannot be read.
int StandardErrorColumns();
