#pragma once

// Copies one file's content into place the way a backup needs it: never a half-written file
// under the target's name, the previous copy intact when anything goes wrong.
//
// The content goes into a temporary file: where the target is missing and the file system makes
// them, an unnamed file that only gets the target's name once complete; otherwise a hidden file in
// the target's folder ("." + name + ".fernhold-part", or a short random hidden name when that is
// too long for the file system). The content is copied by cloning the blocks where the file
// system can share them and otherwise by the kernel's own copy in chunks of 1 MiB (plain reads
// and writes where that is refused); a file with holes has only its data copied, so the holes
// stay holes. The source's metadata follows (FileMetadata: owner, permission bits, attributes,
// ACLs, times; what the file system cannot hold does not fail the copy but is told), and only
// then does the file take the target's name (replacing a previous copy in one rename). A stop or
// a failure leaves no temporary file.
//
// A copy may keep the previous copy it replaces in a version folder. It is kept only once the new
// copy is complete, and at no moment does the target's name hold anything but the whole previous
// copy or the whole new one: the previous copy gets a hard link in the version folder before
// the new one is renamed over it (no data copied); where the file system makes no hard links,
// the two swap names in one step and the previous one then moves into the version folder. A
// stop or a failure leaves the previous copy in place and nothing in the version folder. Only a
// file system that can do neither (vfat) has a moment between moving the previous copy aside
// and renaming the new one in, and a failure there puts the previous copy back.

#include "FileMetadata.h"
#include "FileTime.h"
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
    // The copy replaced a previous one and kept it in the version folder.
    bool KeptReplaced = false;
    // The source's size and last-write time once its content was copied: when they differ from
    // what the caller read before, the file changed meanwhile and the copy may hold neither the
    // old content nor the new.
    qint64 SourceSize = 0;
    TFileTime SourceModified = 0;
    // Where a symbolic link stood in place of a folder of the version place, which failed the
    // copy; empty otherwise.
    QString LinkInTheWay = {};
    // What the copy's file system could not hold of its source's metadata.
    TMetadataLoss NotKept = {};
};

// Where a copy keeps the previous copy it replaces: the folder `Relative` below the backup target
// `Root` (made as needed, no link followed on the way), under the target's own name. An entry of
// that name already there (a run in the same second) gives way.
struct TKeptVersionPlace {
    QString Root;
    QString Relative;
};

// Copies `source` (a link to a file is that file) to the file `target` (a name) in the open
// target folder. `cancelFlag` is read
// before every chunk: any value but 0 abandons the copy. An existing target without write
// permission for its owner is not replaced (EACCES), whoever runs the copy. With
// `targetSeenMissing` the caller has just found no target, and it is not looked up again
// (should one have appeared, it is checked before it is replaced). With `keepReplaced` a previous
// copy is kept there.
//
// FERNHOLD_KEEP_BY in the environment makes the copy keep the previous copy as a file system
// without hard links would: "exchange" (swap the names, then move) or "move" (move aside, then
// rename), so that each way can be tried on any file system.
//
// `ownership` says whether the copy keeps its source's owner, attributes and ACLs.
TKernelCopyResult CopyFileReplacing(const QString &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress,
                                    bool targetSeenMissing = false,
                                    const TKeptVersionPlace *keepReplaced = nullptr,
                                    TOwnership ownership = TOwnership::Keep);
// The same from a source the caller has opened (for reading, as a regular file or not).
TKernelCopyResult CopyFileReplacing(const TFileDescriptor &source, const TTargetFolder &folder,
                                    const QString &target, const std::atomic<int> &cancelFlag,
                                    const TKernelCopyProgress &progress,
                                    bool targetSeenMissing = false,
                                    const TKeptVersionPlace *keepReplaced = nullptr,
                                    TOwnership ownership = TOwnership::Keep);

// Makes `target` in `folder` a further name of the file `from` in `fromFolder` (a hard link to a
// copy made before), the way a copy takes its name: under a temporary name first, then renamed
// over a previous copy, which is kept at `keepReplaced` when given. The error of a file system
// that makes no hard links (EPERM, EMLINK, EXDEV) leaves the target as it was, for the caller
// to copy instead.
TKernelCopyResult LinkFileReplacing(const TTargetFolder &fromFolder, const QString &from,
                                    const TTargetFolder &folder, const QString &target,
                                    const TKeptVersionPlace *keepReplaced = nullptr);
