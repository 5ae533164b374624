#pragma once

#include <QString>

// The system's text for an error number ("Permission denied", "No space left on device").
QString ErrorText(int errorNumber);
// ErrorText of the calling thread's last error (errno): call it before anything else can change
// that.
QString LastErrorText();
// The disk, or the user's quota on it, is full.
bool IsNoSpaceError(int errorNumber);
