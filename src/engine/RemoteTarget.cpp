/*
 * Carries out the file operations of a backup target by sending requests to an rclone daemon,
 * which the first request starts. Requests after the connection go through call(), which connects
 * on demand and hands back the stored failure once connecting has failed. Lookups are answered
 * from cached listings. A copy runs as StartCopy, then JobState until the job has finished, then
 * Arrive to give it its final name or RemovePart to drop it; RemoveLeftParts closes the run. The
 * temporary name is worked out anew from the target each time, so these steps share no record of
 * it.
 */
#include "RemoteTarget.h"

#include "core/TextHelpers.h"
#include "core/platform/FileNames.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/TargetFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <utility>

namespace
{

// rclone's precision for a backend that cannot keep a file's time: 100 years, in nanoseconds.
constexpr qint64 kTimesNotKept = 100LL * 365 * 24 * 3600 * 1000 * 1000 * 1000;
// Longer temporary names fall back to a hashed one: most servers take 255 bytes per name.
constexpr qsizetype kLongestPartName = 200;
// The first request of a run is asked once: a server that does not answer fails the run at
// once instead of after rclone's ten attempts.
const QJsonObject kAskOnce{
    {QStringLiteral("_config"), QJsonObject{{QStringLiteral("LowLevelRetries"), 1}}}};

// rclone's times are RFC 3339 with up to nine digits of fractions; ours are milliseconds.
TFileTime parsedTime(const QString &text)
{
    // Keeps three digits of the fraction and drops the rest, so "10:20:30.123456789Z" becomes
    // "10:20:30.123Z". Shorter fractions do not match and pass unchanged.
    static const QRegularExpression finerThanMs(QStringLiteral("(\\.\\d{3})\\d+"));
    QString trimmed = text;
    trimmed.replace(finerThanMs, QStringLiteral("\\1"));
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

QString RemoteRootOf(const QString &target)
{
    // The target must contain a colon. "nas:backup/" gives "nas:" and "nas:/srv/" gives "nas:/",
    // so the slash of an absolute folder belongs to the root and not to the paths cut off behind
    // it.
    const qsizetype colon = target.indexOf(u':');
    return target.first(colon + (target.sliced(colon + 1).startsWith(u'/') ? 2 : 1));
}

TRemoteTarget::TRemoteTarget(const QString &target)
{
    m_remote = RemoteRootOf(target);
    m_folder = target.sliced(m_remote.size());
    while (m_folder.size() > 1 && m_folder.endsWith(u'/'))
        m_folder.chop(1);
}

bool TRemoteTarget::Connect()
{
    // A failed attempt is final: later calls return false at once without trying the server again.
    // Once connected, the result stays true even if a listing has recorded a failure since.
    if (m_connected || !m_failure.isEmpty())
        return m_connected;
    QString error;
    if (!m_daemon.Start(error)) {
        m_failure = error;
        return false;
    }
    // Making the folder doubles as the test that the server answers, and rclone accepts a folder
    // that already exists. This request and the next use the daemon directly, because call() would
    // lead back into Connect().
    QJsonObject mkdir = kAskOnce;
    mkdir.insert(QStringLiteral("fs"), m_remote);
    mkdir.insert(QStringLiteral("remote"), m_folder);
    const TRcloneReply made = m_daemon.Call(QStringLiteral("operations/mkdir"), mkdir);
    if (!made.Ok()) {
        m_failure = QStringLiteral("The backup target %1%2 cannot be reached: %3")
                        .arg(m_remote, m_folder, made.Error);
        return false;
    }
    const TRcloneReply info = m_daemon.Call(QStringLiteral("operations/fsinfo"),
                                            QJsonObject{{QStringLiteral("fs"), m_remote}});
    // Without an answer, or with one that names no precision, the times count as kept. A failure
    // here does not undo the connection.
    m_keepsTimes =
        !info.Ok() || info.Body.value(QStringLiteral("Precision")).toInteger() < kTimesNotKept;
    m_connected = true;
    return true;
}

TRcloneReply TRemoteTarget::call(const QString &method, QJsonObject parameters)
{
    // Every caller gets an ordinary failed reply when there is no connection, so none has to check
    // for one beforehand.
    if (!Connect()) {
        TRcloneReply failed;
        failed.Error = m_failure;
        return failed;
    }
    return m_daemon.Call(method, parameters);
}

const QJsonObject &TRemoteTarget::about()
{
    if (!m_about) {
        const TRcloneReply reply =
            call(QStringLiteral("operations/about"), {{QStringLiteral("fs"), m_remote}});
        // A failed request is stored as an empty object, which counts as read and is not asked for
        // again; both sizes then come out as unknown.
        m_about = reply.Ok() ? reply.Body : QJsonObject();
    }
    return *m_about;
}

std::optional<qint64> TRemoteTarget::FreeSize()
{
    const QJsonValue free = about().value(QStringLiteral("free"));
    // A missing field is not a number, which keeps "not told" apart from a storage that reports 0
    // bytes free.
    return free.isDouble() ? std::optional<qint64>(free.toInteger()) : std::nullopt;
}

std::optional<qint64> TRemoteTarget::TotalSize()
{
    const QJsonValue total = about().value(QStringLiteral("total"));
    return total.isDouble() ? std::optional<qint64>(total.toInteger()) : std::nullopt;
}

QString TRemoteTarget::remotePath(const QString &target) const
{
    // Assumes that the target starts with this object's root; the prefix is cut by length and not
    // compared.
    return target.sliced(m_remote.size());
}

QString TRemoteTarget::partPath(const QString &target) const
{
    const QString path = remotePath(target);
    const QString folder = FolderPart(path);
    const QString name = path.sliced(folder.size());
    QString part = PartFileNameOf(name);
    // The limit is in bytes, not characters: 100 characters of three bytes each make 300 and are
    // hashed. The SHA-1 text has 40 characters whatever the name, and the same name gives the same
    // hash, so later steps find the file again.
    if (part.toUtf8().size() > kLongestPartName)
        part = PartFileNameOf(QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex()));
    return folder + part;
}

std::optional<TRemoteTarget::TListedFile> TRemoteTarget::listed(const QString &target)
{
    const QString folder = FolderPart(remotePath(target));
    // One listing is held at a time, so lookups cost a single request per folder as long as they
    // come grouped by folder.
    if (folder != m_listedFolder) {
        // Set before the request, so that a folder that failed to list is not asked for again at
        // each of its files.
        m_listedFolder = folder;
        m_listing.clear();
        const QString listedPath = listedPathOf(folder);
        const TRcloneReply reply =
            call(QStringLiteral("operations/list"),
                 {{QStringLiteral("fs"), m_remote}, {QStringLiteral("remote"), listedPath}});
        // 404: the folder is not there yet, so it holds nothing.
        if (!reply.Ok() && reply.Status != 404 && m_failure.isEmpty())
            m_failure = QStringLiteral("The backup target %1%2 cannot be listed: %3")
                            .arg(m_remote, listedPath, reply.Error);
        for (const QJsonValue &value : reply.Body.value(QStringLiteral("list")).toArray()) {
            const QJsonObject entry = value.toObject();
            m_listing.insert(entry.value(QStringLiteral("Name")).toString(),
                             {!entry.value(QStringLiteral("IsDir")).toBool(),
                              entry.value(QStringLiteral("Size")).toInteger(),
                              parsedTime(entry.value(QStringLiteral("ModTime")).toString())});
        }
    }
    // The listing is keyed by bare names, since it covers one folder without its subfolders.
    const auto found = m_listing.constFind(NamePart(target));
    if (found == m_listing.cend())
        return std::nullopt;
    return *found;
}

QString TRemoteTarget::listedPathOf(const QString &folder)
{
    // Drops the closing slash without looking at it, so a longer path has to end with one: "a/b/"
    // becomes "a/b". The root, "" or "/", passes as it is.
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

bool TRemoteTarget::Exists(const QString &target)
{
    return listed(target).has_value();
}

bool TRemoteTarget::RegularFileSizeAndTime(const QString &target, qint64 &size, TFileTime &time)
{
    const std::optional<TListedFile> file = listed(target);
    // A folder of that name is no copy; size and time are left untouched when the answer is false.
    if (!file || !file->Regular)
        return false;
    size = file->Size;
    time = file->Time;
    return true;
}

bool TRemoteTarget::FolderExists(const QString &folder)
{
    const auto known = m_folderExists.constFind(folder);
    if (known != m_folderExists.cend())
        return *known;
    // The folder is sought as an entry in the listing of its parent, and a regular file of that
    // name does not count.
    const std::optional<TListedFile> entry = listed(folder);
    const bool exists = entry && !entry->Regular;
    // Negative answers are remembered too. The memory is emptied in RemoveRunFolder, so a folder
    // made in between is not noticed.
    m_folderExists.insert(folder, exists);
    return exists;
}

QStringList TRemoteTarget::FoldersIn(const QString &folder)
{
    const auto known = m_foldersIn.constFind(folder);
    if (known != m_foldersIn.cend())
        return *known;
    // This does not go through listed(), which leaves the listing held for file lookups in place.
    // With dirsOnly rclone leaves out the files.
    const TRcloneReply reply =
        call(QStringLiteral("operations/list"),
             {{QStringLiteral("fs"), m_remote},
              {QStringLiteral("remote"), listedPathOf(remotePath(folder))},
              {QStringLiteral("opt"), QJsonObject{{QStringLiteral("dirsOnly"), true}}}});
    QStringList names;
    for (const QJsonValue &value : reply.Body.value(QStringLiteral("list")).toArray())
        names.append(value.toObject().value(QStringLiteral("Name")).toString());
    m_foldersIn.insert(folder, names);
    return names;
}

TVersionStore::TRemoval TRemoteTarget::RemoveRunFolder(const QString &backupTarget,
                                                       const QString &run, QString &)
{
    // What was listed may have gone with it.
    m_listedFolder.clear();
    m_listing.clear();
    m_folderExists.clear();
    m_foldersIn.clear();
    const QString folder = backupTarget + VersionsFolderName + u'/' + run;
    // purge removes the folder together with its contents, so `run` must name exactly the run that
    // is to go.
    return call(QStringLiteral("operations/purge"),
                {{QStringLiteral("fs"), m_remote}, {QStringLiteral("remote"), remotePath(folder)}})
                   .Ok()
               ? TRemoval::Removed
               : TRemoval::Failed;
}

bool TRemoteTarget::KeepsTimes()
{
    // The answer comes from the server, so it has to be asked first. If that fails, the default of
    // true stands.
    Connect();
    return m_keepsTimes;
}

std::optional<qint64> TRemoteTarget::startCopyJob(const QString &localFile,
                                                  const QString &remoteFile, bool toRemote,
                                                  QString &error)
{
    // rclone takes names as UTF-8 text: a name that is not would reach it as another name.
    if (TextToFileName(localFile) != localFile.toUtf8() ||
        TextToFileName(remoteFile) != remoteFile.toUtf8()) {
        // Refused before any request, so neither a job nor a file comes into being under a wrong
        // name.
        error = QStringLiteral("The name is not UTF-8 text, which rclone needs");
        return std::nullopt;
    }
    // The local side is addressed as the root "/" plus a path without its leading slash:
    // "/home/a.txt" becomes "home/a.txt". The local path must therefore be absolute.
    const QJsonObject local{{QStringLiteral("Fs"), QStringLiteral("/")},
                            {QStringLiteral("Remote"), localFile.sliced(1)}};
    const QJsonObject remote{{QStringLiteral("Fs"), m_remote},
                             {QStringLiteral("Remote"), remoteFile}};
    const QJsonObject &from = toRemote ? local : remote;
    const QJsonObject &to = toRemote ? remote : local;
    // With _async the reply comes as soon as the job is started. Ok here says nothing about the
    // copy itself; JobState does.
    const TRcloneReply reply =
        call(QStringLiteral("operations/copyfile"),
             {{QStringLiteral("srcFs"), from.value(QStringLiteral("Fs"))},
              {QStringLiteral("srcRemote"), from.value(QStringLiteral("Remote"))},
              {QStringLiteral("dstFs"), to.value(QStringLiteral("Fs"))},
              {QStringLiteral("dstRemote"), to.value(QStringLiteral("Remote"))},
              {QStringLiteral("_async"), true}});
    if (!reply.Ok()) {
        error = reply.Error;
        return std::nullopt;
    }
    return reply.Body.value(QStringLiteral("jobid")).toInteger();
}

std::optional<qint64> TRemoteTarget::StartCopy(const QString &source, const QString &target,
                                               QString &error)
{
    // The copy goes to the temporary name, so a previous copy stays intact until Arrive.
    return startCopyJob(source, partPath(target), true, error);
}

std::optional<qint64> TRemoteTarget::StartFetch(const QString &target, const QString &localFile,
                                                QString &error)
{
    // The local file comes first in both directions; the flag decides which side is the source.
    return startCopyJob(localFile, remotePath(target), false, error);
}

TRemoteTarget::TJobState TRemoteTarget::JobState(qint64 job)
{
    const TRcloneReply reply = call(QStringLiteral("job/status"), {{QStringLiteral("jobid"), job}});
    // A job that cannot be asked about is reported as finished and failed, so that a caller
    // waiting for the end does not wait forever.
    if (!reply.Ok())
        return {true, false, reply.Error};
    return {reply.Body.value(QStringLiteral("finished")).toBool(),
            reply.Body.value(QStringLiteral("success")).toBool(),
            reply.Body.value(QStringLiteral("error")).toString()};
}

qint64 TRemoteTarget::JobBytes(qint64 job)
{
    // rclone keeps the statistics of each job in a group named after it, "job/7" for job 7.
    // Without the group the figure would cover all transfers of the daemon.
    const TRcloneReply reply = call(QStringLiteral("core/stats"),
                                    {{QStringLiteral("group"), QStringLiteral("job/%1").arg(job)}});
    return reply.Body.value(QStringLiteral("bytes")).toInteger();
}

void TRemoteTarget::StopJob(qint64 job)
{
    call(QStringLiteral("job/stop"), {{QStringLiteral("jobid"), job}});
}

TRcloneReply TRemoteTarget::moveFile(const QString &from, const QString &to)
{
    // Source and destination are the same remote, which lets the backend rename the file where it
    // can instead of sending it again.
    return call(QStringLiteral("operations/movefile"), {{QStringLiteral("srcFs"), m_remote},
                                                        {QStringLiteral("srcRemote"), from},
                                                        {QStringLiteral("dstFs"), m_remote},
                                                        {QStringLiteral("dstRemote"), to}});
}

TRemoteTarget::TArrival TRemoteTarget::Arrive(const QString &target, const QString &keepIn,
                                              QString &error)
{
    const QString name = remotePath(target);
    QString kept;
    if (!keepIn.isEmpty()) {
        // `keepIn` must end with "/", because the name is appended directly.
        const QString version = remotePath(keepIn) + NamePart(target);
        const TRcloneReply aside = moveFile(name, version);
        // 404: there was no previous copy to keep.
        if (!aside.Ok() && aside.Status != 404) {
            // The previous copy could not be set aside, so the new one must not replace it. It
            // stays under its temporary name for RemovePart to clear.
            error = aside.Error;
            return TArrival::Failed;
        }
        if (aside.Ok())
            kept = version;
    }
    // `kept` is filled only when a previous copy was really moved, so a first backup of a file
    // yields Arrived even with versions turned on.
    const TRcloneReply arrived = moveFile(partPath(target), name);
    if (arrived.Ok())
        return kept.isEmpty() ? TArrival::Arrived : TArrival::ArrivedKeeping;
    // Taken before the move back, so the caller learns why the new copy was refused and not how
    // the restoring went.
    error = arrived.Error;
    if (!kept.isEmpty())
        moveFile(kept, name);
    return TArrival::Failed;
}

void TRemoteTarget::deletePart(const QString &target)
{
    call(QStringLiteral("operations/deletefile"),
         {{QStringLiteral("fs"), m_remote}, {QStringLiteral("remote"), partPath(target)}});
}

void TRemoteTarget::RemovePart(const QString &target)
{
    // Noted whether or not the removal succeeds, since RemoveLeftParts repeats it at the end.
    m_removedParts.append(target);
    deletePart(target);
}

void TRemoteTarget::RemoveLeftParts()
{
    // A run with nothing to clean up sends no request here and so does not start rclone just for
    // this.
    if (m_removedParts.isEmpty())
        return;
    // Makes rclone forget the remotes it holds open, so the deletions below look at the server
    // afresh and not at what it remembered from the first removal.
    call(QStringLiteral("fscache/clear"), {});
    // The list is emptied before the loop, and deletePart does not add to it, so a second call has
    // nothing left to do.
    for (const QString &target : std::exchange(m_removedParts, {}))
        deletePart(target);
}
