#pragma once

// Copies one file's content into place the way a backup needs it: never a half-written file
// under the target's name, the previous copy intact when anything goes wrong.
//
// The content goes into a temporary file: where the target is missing and the file system makes
// them, an unnamed file that only gets the target's name once complete; otherwise a hidden file in
// the target's folder ("." + name + ".fernhold-part", or a short random hidden name when that is
// too long for the file system). The content is copied by cloning the blocks where the file
// system can share them and otherwise by the kernel's own copy in chunks of 1 MiB (plain reads
// and writes where that is refused). The last-write time and the permission bits follow (a file
// system that refuses them does not fail the copy), and only then does the file take the
// target's name (replacing a previous copy in one rename). A stop or a failure leaves no
// temporary file.

#include "TargetFolder.h"

#include <QString>
#include <atomic>
#include <functional>

// Called after each chunk with the source's size and the bytes copied so far.
using TKernelCopyProgress = std::function<void(qint64 fileSize, qint64 copied)>;

struct TKernelCopyResult {
    bool Copied = false;
    // errno of the failure; ECANCELED when the cancel flag stopped the copy.
    int Error = 0;
};

// Copies `source` to the file `target` (a name) in the open target folder. `cancelFlag` is read
// before every chunk: any value but 0 abandons the copy. An existing target without write
// permission for its owner is not replaced (EACCES), whoever runs the copy. With
// `targetSeenMissing` the caller has just found no target, and it is not looked up again
// (should one have appeared, it is checked before it is replaced).
TKernelCopyResult CopyFileReplacing(const QString &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress,
                                    bool targetSeenMissing = false);
