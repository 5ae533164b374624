#pragma once

// Which file a name stands for: its file system and its inode. Two names with one identity are
// hard links of one file, which a copy keeps as one file too.

#include "FileDescriptor.h"

#include <QHashFunctions>
#include <QtGlobal>
#include <optional>

struct TFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;

    bool operator==(const TFileIdentity &) const = default;
};

inline size_t qHash(const TFileIdentity &identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.Device, identity.Inode);
}

// The identity of the open file `file` when it has more than one name; nothing for a file with
// one name (most files), or one that cannot be looked at.
std::optional<TFileIdentity> SharedIdentityOf(const TFileDescriptor &file);
