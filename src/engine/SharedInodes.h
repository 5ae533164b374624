#pragma once

// The files of one run that are one file at their source (hard links). The first of them to be
// copied is copied; each other one becomes a further name of that copy, made under a temporary
// name and renamed into place as a copy is, so that the target holds them as one file too.
// Where that fails (a file system without hard links) the file is copied as any other, and the
// run tells once that hard links were not kept.

#include "FileCopy.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/FileTime.h"
#include "core/platform/KernelCopy.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class TSharedInodes
{
public:
    // The copy that a file's other names are linked to: the file `Name` in the folder `Relative`
    // ("a/b/") below `Root`, and its source's size and time as the copy read them.
    struct TFirstCopy {
        QString Root;
        QString Relative;
        QString Name;
        qint64 SourceSize = 0;
        TFileTime SourceModified = 0;
    };

    // True when an earlier file of the run has claimed `identity` (its copy may have arrived, or
    // it is under way); otherwise the caller's file claims it and is copied.
    bool ClaimedBefore(const TFileIdentity &identity);
    // The copy of a file with `identity` arrived; the first that arrives is the one linked to.
    void Arrived(const TFileIdentity &identity, TFirstCopy copy);

    // Makes `name` in `folder` hold the file whose identity is `shared` (none: a file with one
    // name), keeping the copy it replaces at `keepReplaced` when given: a further name of the
    // first copy of that file where one arrived, else what `copy` makes. A link that cannot be
    // made leaves the copy to `copy`, which then tells that the target holds no hard links.
    TCopyResult LinkOrCopy(const std::optional<TFileIdentity> &shared, const TTargetFolder &folder,
                           const QString &name, const TKeptVersionPlace *keepReplaced,
                           const std::function<TCopyResult()> &copy);

private:
    QSet<TFileIdentity> m_claimed;
    QHash<TFileIdentity, TFirstCopy> m_arrived;
};
