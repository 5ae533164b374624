#pragma once

// Waits while the windows stay alive: pending events are processed throughout, so other
// handlers (user commands included) can run inside the wait. Callers are written for that.

#include <QtGlobal>

// Returns after slightly more than `ms` milliseconds, or as soon as the application is
// terminating (Termination.h).
void DelayWithMessages(quint32 ms);
