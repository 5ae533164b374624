#pragma once

// The copies of a restore that lie on rclone remotes ("name:path", as the history of a backup to
// a remote target names them): one rclone daemon per remote, started by the first file that
// needs it and ended with the restore. A remote that cannot be used (rclone missing, the remote
// unknown, the server not answering) is asked nothing more, and its reason is kept for the
// restore to report before it copies anything.

#include "RemoteTarget.h"

#include <QString>
#include <map>
#include <memory>

class TRemoteCopies
{
public:
    // The remote that holds the copy `copy`, connected; nullptr when it cannot be used.
    TRemoteTarget *For(const QString &copy);
    // Why a remote could not be used, or could not tell about its copies; empty when nothing
    // failed.
    QString Failure() const;

private:
    struct TRemote {
        std::unique_ptr<TRemoteTarget> Target;
        QString Problem;
    };
    // By the root their paths are given from (RemoteRootOf).
    std::map<QString, TRemote> m_remotes;
};
