#pragma once

// Notices a backup target that was replaced or wiped. The history shortcut never looks at the
// target, so a new or emptied disk mounted at the same path would get "No New Files" and stay
// empty. Each target therefore holds a marker file at its root with a random identity, and the
// data folder records, per profile and target folder, the identity seen at the last run
// ("Targets.txt": IDKey|Target|Identity, a file older versions simply never read).

#include "core/platform/OwnFiles.h"

#include <QString>
#include <optional>

class DataStore;
class LogBuffer;

enum class TTargetState {
    FirstRun, // nothing recorded for this profile and target yet: a normal run
    Same,     // the marker holds the identity recorded at the last run
    Replaced, // the marker is missing or holds another identity: compare with the target itself
};

// Reads the marker of `target` (ends with "/"), writes one where there is none, and records
// its identity for the profile `idKey` and the target. A replaced target is logged; a marker
// that cannot be written is logged and not recorded.
TTargetState CheckTargetIdentity(const DataStore &store, LogBuffer &log, const QString &idKey,
                                 const QString &target);

// What tells a backup target from another at the same path: the identity its marker holds (empty
// when it has none) and the file system it lies on. A run takes it as it starts and again before
// it records anything, so that a target unmounted or replaced during the run is noticed.
struct TTargetFingerprint {
    QString Identity;
    std::optional<quint64> FileSystem;

    bool operator==(const TTargetFingerprint &) const = default;
};
TTargetFingerprint TargetFingerprintOf(const QString &target);
