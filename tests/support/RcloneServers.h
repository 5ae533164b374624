#pragma once

// Real servers for the tests of remote targets: `rclone serve sftp` and `rclone serve webdav`
// on free localhost ports, each over a temporary folder, and a temporary rclone configuration
// that names them as the remotes "testsftp" and "testdav" (and "deadsftp", "deaddav" for
// servers that do not answer, "testlocal" for the local file system). Where rclone is missing,
// Ready() is false and Reason() says why (the test then skips with that reason).

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class RcloneServers
{
public:
    RcloneServers();
    ~RcloneServers();
    RcloneServers(const RcloneServers &) = delete;
    RcloneServers &operator=(const RcloneServers &) = delete;

    bool Ready() const { return m_ready; }
    const QString &Reason() const { return m_reason; }

    // The folder a remote serves, with a trailing "/" ("testsftp" or "testdav").
    QString Served(const QString &remote) const;
    // Everything the server of `remote` has logged so far: one line per request it served.
    QByteArray ServerLog(const QString &remote) const;
    // The rclone configuration file that names the remotes.
    QString ConfigFile() const;
    // The environment for a program that is to use the remotes.
    QProcessEnvironment Environment() const;

    // Renames `from` to `to` (a file or a folder, "remote:path") through the server, so that
    // the server's own view of its folders (which it caches) follows. False when it failed.
    bool Rename(const QString &from, const QString &to) const;

    // The processes of `rclone rcd` that use this configuration (their ids).
    QList<qint64> Daemons() const;

private:
    // Starts `rclone serve <protocol>` over `folder` and returns its port; 0 when it failed.
    quint16 serve(QProcess &server, const QString &protocol, const QStringList &options,
                  const QString &logFile);

    QTemporaryDir m_root;
    QProcess m_sftp;
    QProcess m_webdav;
    bool m_ready = false;
    QString m_reason;
};
