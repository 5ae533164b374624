#pragma once

#include <QString>

// The system's text for an error number ("Permission denied", "No space left on device").
QString ErrorText(int errorNumber);
// ErrorText of the calling thread's last error (errno): call it before anything else can change
// that.
QString LastErrorText();
// The disk, or the user's quota on it, is full.
bool IsNoSpaceError(int errorNumber);
// Errors of the target's file system that every later write would meet as well (no space, quota
// exceeded, read-only file system, I/O error): they end a whole batch of copies. Any other error
// (permission denied, a file that vanished) concerns one file only.
bool ErrorEndsBatch(int errorNumber);
// The path is not there (or a part of it is not a folder), as opposed to being unreadable.
bool IsMissingError(int errorNumber);
