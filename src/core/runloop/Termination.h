#pragma once

// The application-wide request to end: once made, long loops and waits return at their next
// check instead of running on while the program closes.

bool IsApplicationTerminating();
void RequestApplicationTermination();
