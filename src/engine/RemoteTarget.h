#pragma once

// A backup target on a server, a NAS or cloud storage: an rclone remote and a folder on it,
// written "name:folder". rclone (driven as a daemon started for the run) does the talking; the
// backup stays plain files that any client of the storage can browse.
//
// Nothing here reaches the server before the run needs it: a run whose files the history
// answers for makes no request at all. The first request checks that the server answers and
// makes the target folder; a failure there ends the run before anything is copied.
//
// Each file's copy is one rclone job into a hidden temporary name beside the target
// ("." + name + ".fernhold-part"), moved to its name on the server once the job succeeded: a
// stopped or failed copy never leaves part of a file under the final name, nor costs the
// previous copy. A profile that keeps versions has the previous copy moved into the run's
// version folder on the server just before the new one takes its name (a server-side move where
// the backend offers one), and moved back should the new one fail to take it.

#include "KeptVersions.h"
#include "NewFileDecision.h"
#include "core/BackupTargets.h"
#include "core/platform/RcloneDaemon.h"

#include <QHash>
#include <QString>
#include <optional>

// The root from which rclone is given the paths of `target` ("name:folder"): "name:", or
// "name:/" for an absolute folder, since rclone reads a path beside "name:" as relative to the
// remote's own start (a user's home on SFTP).
QString RemoteRootOf(const QString &target);

class TRemoteTarget : public TTargetLookup, public TVersionStore
{
public:
    // `target`: "name:folder/", as the run's backup target.
    explicit TRemoteTarget(const QString &target);

    // Starts rclone, checks that the server answers and makes the target folder (once per run).
    // False when it does not; Failure() tells why.
    bool Connect();
    // The first failure that ended the talk with the server; empty while there was none.
    const QString &Failure() const { return m_failure; }
    // The server has answered in this run.
    bool Connected() const { return m_connected; }

    // Free and total bytes of the storage; nothing when the backend does not tell.
    std::optional<qint64> FreeSize();
    std::optional<qint64> TotalSize();

    // TTargetLookup, from a listing of each target folder (one request per folder). A folder
    // that cannot be listed counts as empty and records the failure.
    bool Exists(const QString &target) override;
    bool RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time) override;
    bool KeepsTimes() override;

    // TVersionStore, for the versions kept on the server.
    bool FolderExists(const QString &folder) override;
    bool CopySizeAndTime(const QString &path, qint64 &size, TFileTime &time) override
    {
        return RegularFileSizeAndTime(path, size, time);
    }
    QStringList FoldersIn(const QString &folder) override;
    TRemoval RemoveRunFolder(const QString &backupTarget, const QString &run,
                             QString &link) override;

    // One file's copy: starts the rclone job that copies `source` to the temporary name of
    // `target`. The job's number, or nothing with the reason in `error`.
    std::optional<qint64> StartCopy(const QString &source, const QString &target, QString &error);
    // The way back: starts the rclone job that copies the copy `target` on the server to the
    // local file `localFile` (which the caller names and moves into place). The job's number,
    // or nothing with the reason in `error`.
    std::optional<qint64> StartFetch(const QString &target, const QString &localFile,
                                     QString &error);
    struct TJobState {
        bool Finished = false;
        bool Succeeded = false;
        QString Error;
    };
    TJobState JobState(qint64 job);
    // Bytes the job has copied so far.
    qint64 JobBytes(qint64 job);
    // Asks rclone to end the job.
    void StopJob(qint64 job);
    enum class TArrival {
        Failed,        // the server refused: the previous copy (if any) keeps the name
        Arrived,       // the copy has its name
        ArrivedKeeping // the copy has its name and the previous one is kept in the version folder
    };
    // Gives the copy of a finished job its name. With `keepIn` (a folder on this remote, ending
    // with "/") a previous copy under that name is moved there first. Failed with the reason in
    // `error` when the server refuses.
    TArrival Arrive(const QString &target, const QString &keepIn, QString &error);
    // Removes what an ended job left under its temporary name.
    void RemovePart(const QString &target);
    // Removes once more what the jobs that did not arrive left: a server may still be writing
    // what a broken-off upload sent when its job has ended (rclone's own server does, and
    // servers that upload into a temporary name and rename it when the upload closes), and
    // then puts the file back after the first removal. Called as the run ends.
    void RemoveLeftParts();

private:
    struct TListedFile {
        bool Regular = false;
        qint64 Size = 0;
        TFileTime Time = 0;
    };
    // The entry at `target`, from the listing of its folder; nothing when there is none.
    std::optional<TListedFile> listed(const QString &target);
    // `target` as a path on the remote (what follows "name:").
    QString remotePath(const QString &target) const;
    QString partPath(const QString &target) const;
    void deletePart(const QString &target);
    TRcloneReply call(const QString &method, QJsonObject parameters);
    // Moves the file `from` to `to` on the remote (paths on the remote).
    TRcloneReply moveFile(const QString &from, const QString &to);
    // `folder` ("a/b/", or "" for the remote's root) as operations/list names it.
    static QString listedPathOf(const QString &folder);
    // Starts an asynchronous operations/copyfile between the local `localFile` and `remoteFile`
    // on the remote, in either direction.
    std::optional<qint64> startCopyJob(const QString &localFile, const QString &remoteFile,
                                       bool toRemote, QString &error);
    // The storage's "about" figures, read once.
    const QJsonObject &about();

    QString m_remote; // "name:" or "name:/"
    QString m_folder; // the folder on the remote, without a trailing "/"
    TRcloneDaemon m_daemon;
    bool m_connected = false;
    bool m_keepsTimes = true;
    QString m_failure;
    std::optional<QJsonObject> m_about;
    // The targets whose temporary files were removed after their job did not arrive.
    QStringList m_removedParts;
    // The answers about version folders, kept for the run: a restore asks them for every file,
    // and each would otherwise cost a request per folder above the file.
    QHash<QString, bool> m_folderExists;
    QHash<QString, QStringList> m_foldersIn;
    QString m_listedFolder;
    QHash<QString, TListedFile> m_listing;
};
