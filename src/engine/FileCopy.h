#pragma once

// One file's copy within a backup run: the kernel copy of the platform layer with the
// progress routine that reports each chunk to the progress window, keeps the windows alive and
// holds the copy while the user pauses. A stop reaches the copy through StopFlag, which it
// reads before every chunk.

#include <QString>

class FrontEnd;

struct TCopyResult {
    bool Copied = false;
    // Why the copy failed: "User Break. " when a stop was requested, else the system's text.
    QString FailureText;
    // errno of the failure (ECANCELED for a stop).
    int Error = 0;
};

// The target's folder must exist. An existing target is replaced only when the copy succeeds.
TCopyResult CopyOneFile(const QString &Source, const QString &Target, FrontEnd &frontEnd);

// The failure text for the system error `error`: its message without trailing blanks, control
// characters and dots, or "User Break. " while a stop is requested.
QString CopyFailureText(int error);
