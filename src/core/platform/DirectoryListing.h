#pragma once

// One folder's entries as the file searcher sees them: names in the order the file system
// returns them and, on request, the attribute bits, size and last-write time of each.
//
// A link to a file reads as that file (its size and time); a link to a folder carries the
// directory and folder-link bits but is never a folder to descend into, so a walk cannot loop.

#include "FileAttributes.h"
#include "FileIdentity.h"

#include <QString>
#include <QtGlobal>
#include <dirent.h>
#include <optional>

struct TDirEntryDetails {
    int Attr = 0;
    // Content size of a regular file (or of the file a link points to); 0 for anything else.
    qint64 Size = 0;
    // Last-write time, ms since the epoch; local conversion by the text helpers.
    qint64 TimeMs = 0;
    // A regular file with more than one name (hard links): its identity; none otherwise.
    std::optional<TFileIdentity> Shared;
};

class TDirectoryListing
{
public:
    // `folder` may end with "/". A folder that cannot be opened lists no entries and keeps the
    // reason in Error().
    explicit TDirectoryListing(const QString &folder);
    ~TDirectoryListing();
    TDirectoryListing(const TDirectoryListing &) = delete;
    TDirectoryListing &operator=(const TDirectoryListing &) = delete;

    // Moves to the next entry other than "." and ".."; false when none is left or the folder
    // cannot be read further (see Error()).
    bool Next();
    // errno of the failure to open or to read the folder; 0 while there is none.
    int Error() const { return m_error; }

    // The current entry's name as text (FileNameToText: any bytes round-trip) into `name`,
    // whose buffer is reused so that a walk does not allocate a string per entry.
    void DecodeName(QString &name) const;
    // The hidden bit, which the name alone decides: callers can skip an entry without reading
    // its details.
    bool HasHiddenName() const { return m_entry->d_name[0] == '.'; }
    // A folder itself, not a link to one: the only kind of entry a walk descends into.
    bool IsRealFolder() const;
    // Reads the current entry's details; false when it vanished or cannot be read, with the
    // errno in `error` when given.
    bool ReadDetails(TDirEntryDetails &details, int *error = nullptr) const;

private:
    DIR *m_dir = nullptr;
    struct dirent *m_entry = nullptr;
    int m_error = 0;
};
