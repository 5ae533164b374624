#pragma once

// Looking at a profile without copying anything: counting the files and bytes its items cover,
// listing the files that its backup history does not hold yet (or holds with another size or
// date), and totalling the history.

#include "EngineContext.h"

#include <QString>

// How a scan ended.
enum class TScanOutcome {
    Finished,
    Stopped,
    Incomplete, // finished, but sources were missing or unreadable (each one is reported)
};

// Count with the progress window and its summary "Total Files = ...,  Total Size = ...";
// Stop ends it early and still shows what was counted. Sources that cannot be read are named in
// a message after the summary.
TScanOutcome CountFiles(TEngineContext &context, const QString &IDKey);

// The new-file report in the text viewer, line by line as files are decided, closed by a
// summary line; sources that cannot be read get a line each and a count after the summary.
// Closing the viewer during the scan ends it. The profile's history must be open.
TScanOutcome CheckNewFiles(TEngineContext &context, const QString &IDKey);

// The totals of the open history in a message titled with the profile's name.
void CountBackupedFiles(TEngineContext &context, const QString &ProfileName);
