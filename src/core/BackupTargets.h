#pragma once

// What a user can give as a backup target: a local folder, or an rclone remote and a folder on
// it, written "name:folder" (see engine/RemoteTarget for how a run uses one).

#include <QString>

// True when `target` names an rclone remote ("name:folder") rather than a local folder: a local
// target is an absolute path, and a remote's name holds no "/".
bool IsRemoteTarget(const QString &target);

// Why the remote target `target` cannot be used, before any run: rclone is missing, the remote is
// not configured, or no folder is given. Empty when it can.
QString RemoteTargetProblem(const QString &target);

// The target `typed` as a run is given it: a remote that rclone knows, as typed, or an existing
// local folder as a clean absolute path. Empty, with the reason in `problem`, when no run could
// use it.
QString UsableBackupTarget(const QString &typed, QString &problem);
