/*
 * Decides whether a typed target is an rclone remote or a local folder, and checks it before a run
 * starts. UsableBackupTarget takes one of the two paths and reports through its result and
 * `problem`, exactly one of which is empty for a target that was typed.
 */
#include "BackupTargets.h"

#include "core/platform/FileSystem.h"
#include "core/platform/RcloneDaemon.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

bool IsRemoteTarget(const QString &target)
{
    // rclone's remote names: letters, digits and "_-.+@ ", not starting with a blank.
    static const QRegularExpression remoteName(
        QStringLiteral("^[A-Za-z0-9_.+@-][A-Za-z0-9_.+@ -]*:"));
    // "nas:photos" is a remote; "/mnt/a:b" and "a/b:c" are not, the second because no slash may
    // come before the colon.
    return !target.startsWith(u'/') && remoteName.match(target).hasMatch();
}

QString RemoteTargetProblem(const QString &target)
{
    // The target must contain a colon, so call this only when IsRemoteTarget is true.
    const QString name = target.first(target.indexOf(u':'));
    if (RcloneProgram().isEmpty())
        return QStringLiteral("rclone is not installed: a backup to a server or cloud storage "
                              "(%1) goes through it (Debian package rclone).")
            .arg(target);
    QStringList remotes;
    QString error;
    if (!ListRcloneRemotes(remotes, error))
        return error;
    if (!remotes.contains(name))
        return QStringLiteral("No rclone remote is named \"%1\"; rclone listremotes shows the "
                              "configured ones, rclone config adds one.")
            .arg(name);
    // For "nas:" the name has 3 characters and sliced(4) is empty, so the remote's root is turned
    // down.
    if (target.sliced(name.size() + 1).isEmpty())
        return QStringLiteral("Give a folder on the remote: %1:FOLDER").arg(name);
    return QString();
}

QString UsableBackupTarget(const QString &typed, QString &problem)
{
    if (IsRemoteTarget(typed)) {
        problem = RemoteTargetProblem(typed);
        return problem.isEmpty() ? typed : QString();
    }
    // A relative path is resolved against the current working directory.
    const QString folder = QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
    if (typed.isEmpty() || !FolderExists(folder)) {
        problem = QStringLiteral("The target folder does not exist: ") + typed;
        return QString();
    }
    problem.clear();
    return folder;
}
