/*
 * Sets up a temporary folder with two running rclone servers and a configuration file that points
 * at them. The constructor does it in order: served folders, obscured password, servers, then the
 * file, which needs the ports the servers got. A failed step leaves m_ready false and a reason
 * where one is known. The other methods build their paths from the same folder and the remote's
 * name, and Environment() hands the configuration to any rclone a test starts.
 */
#include "RcloneServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace
{

const QString kUser = QStringLiteral("backup");
const QString kPassword = QStringLiteral("test-only-password");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

RcloneServers::RcloneServers()
{
    const QString rclone = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    if (rclone.isEmpty()) {
        m_reason = QStringLiteral("rclone is not installed (Debian package rclone)");
        return;
    }
    const QString root = m_root.path() + u'/';
    QDir().mkpath(Served(QStringLiteral("testsftp")));
    QDir().mkpath(Served(QStringLiteral("testdav")));
    // The configuration holds the password in rclone's obscured form, while the server's --pass
    // option takes it plain, so rclone itself converts it first.
    QProcess obscure;
    obscure.start(rclone, {QStringLiteral("obscure"), kPassword});
    obscure.waitForFinished();
    const QByteArray obscured = obscure.readAllStandardOutput().trimmed();

    const quint16 sftpPort =
        serve(m_sftp, QStringLiteral("sftp"),
              {QStringLiteral("--user"), kUser, QStringLiteral("--pass"), kPassword},
              root + QStringLiteral("testsftp.log"));
    const quint16 webdavPort =
        serve(m_webdav, QStringLiteral("webdav"), {}, root + QStringLiteral("testdav.log"));
    // serve() returns 0 for a server that gave no port in time, and an empty password means that
    // the obscure call failed.
    if (sftpPort == 0 || webdavPort == 0 || obscured.isEmpty()) {
        m_reason = QStringLiteral("rclone serve did not start");
        return;
    }
    // Port 1 takes no connections on localhost: the "dead" remotes stand for servers that are
    // down. "testlocal" is this machine's own file system, where a folder given beside the
    // remote's name starts at the working folder unless it is absolute. The WebDAV server of
    // `rclone serve` keeps no file times, as many do not.
    QFile config(ConfigFile());
    config.open(QIODevice::WriteOnly);
    // Each arg() call fills the lowest numbers left: the SFTP port goes to %1, the user and the
    // obscured password to %2 and %3 in both SFTP sections, and the WebDAV port to %4.
    config.write(QStringLiteral("[testsftp]\ntype = sftp\nhost = 127.0.0.1\nport = %1\nuser = %2\n"
                                "pass = %3\n\n"
                                "[testdav]\ntype = webdav\nurl = http://127.0.0.1:%4/\n"
                                "vendor = other\n\n"
                                "[deadsftp]\ntype = sftp\nhost = 127.0.0.1\nport = 1\nuser = %2\n"
                                "pass = %3\n\n"
                                "[deaddav]\ntype = webdav\nurl = http://127.0.0.1:1/\n"
                                "vendor = other\n\n"
                                "[testlocal]\ntype = local\n")
                     .arg(sftpPort)
                     .arg(kUser, QString::fromLatin1(obscured))
                     .arg(webdavPort)
                     .toUtf8());
    // The text may still sit in the file's buffer, so the flush is what shows whether it could be
    // written. Ready() turns true only here, as the last step.
    m_ready = config.flush();
}

RcloneServers::~RcloneServers()
{
    // Both servers are stopped here, before the members are destroyed and the temporary folder
    // they work in is removed. One that ignores terminate() for 5 seconds is killed.
    for (QProcess *server : {&m_sftp, &m_webdav}) {
        server->terminate();
        if (!server->waitForFinished(5000))
            server->kill();
        server->waitForFinished();
    }
}

quint16 RcloneServers::serve(QProcess &server, const QString &protocol, const QStringList &options,
                             const QString &logFile)
{
    const QString root = m_root.path() + u'/';
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The servers read no configuration; their host keys stay in the test's folder.
    environment.insert(QStringLiteral("RCLONE_CONFIG"), root + QStringLiteral("none.conf"));
    server.setProcessEnvironment(environment);
    const QString remote =
        protocol == u"sftp" ? QStringLiteral("testsftp") : QStringLiteral("testdav");
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. The number
    // chosen is known only from the log, which is why the log file is read below.
    server.start(QStandardPaths::findExecutable(QStringLiteral("rclone")),
                 QStringList{QStringLiteral("serve"), protocol, Served(remote),
                             QStringLiteral("--addr"), QStringLiteral("127.0.0.1:0"),
                             QStringLiteral("--log-file"), logFile, QStringLiteral("-vv"),
                             QStringLiteral("--stats"), QStringLiteral("0"),
                             QStringLiteral("--cache-dir"), root + QStringLiteral("cache")} +
                     options);
    static const QRegularExpression listening(
        QStringLiteral("(?:listening on 127\\.0\\.0\\.1:|started on http://127\\.0\\.0\\.1:)"
                       "(\\d+)"));
    const QDeadlineTimer limit(30000);
    while (!limit.hasExpired() && server.state() != QProcess::NotRunning) {
        const QRegularExpressionMatch match =
            listening.match(QString::fromUtf8(fileBytes(logFile)));
        if (match.hasMatch())
            return match.captured(1).toUShort();
        // Serves as the pause between two looks at the log, and lets QProcess notice that the
        // server has ended, which updates state() for the loop.
        server.waitForFinished(50);
    }
    return 0;
}

QString RcloneServers::Served(const QString &remote) const
{
    return m_root.path() + u'/' + remote + QStringLiteral("-files/");
}

QByteArray RcloneServers::ServerLog(const QString &remote) const
{
    // The name must match the log file the constructor gave to serve(): "testsftp" reads
    // testsftp.log. A file that cannot be opened gives empty bytes.
    return fileBytes(m_root.path() + u'/' + remote + QStringLiteral(".log"));
}

QString RcloneServers::ConfigFile() const
{
    return m_root.path() + QStringLiteral("/rclone.conf");
}

QProcessEnvironment RcloneServers::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RCLONE_CONFIG"), ConfigFile());
    return environment;
}

bool RcloneServers::Rename(const QString &from, const QString &to) const
{
    QProcess rclone;
    rclone.setProcessEnvironment(Environment());
    // moveto takes `to` as the exact new name, where a plain move would take it as the folder to
    // move into.
    rclone.start(QStandardPaths::findExecutable(QStringLiteral("rclone")),
                 {QStringLiteral("moveto"), from, to});
    // waitForFinished() is false both when rclone could not start and when it runs longer than 60
    // seconds. The exit code counts only after a normal exit, so a crash is ruled out first.
    return rclone.waitForFinished(60000) && rclone.exitStatus() == QProcess::NormalExit &&
           rclone.exitCode() == 0;
}

QList<qint64> RcloneServers::Daemons() const
{
    QList<qint64> daemons;
    // Compared as a whole entry of the process's environment. The configuration path lies in this
    // object's temporary folder, so daemons of other test runs are not counted.
    const QByteArray configEntry = "RCLONE_CONFIG=" + ConfigFile().toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        const QString folder = QStringLiteral("/proc/%1/").arg(pid);
        const QList<QByteArray> arguments =
            fileBytes(folder + QStringLiteral("cmdline")).split('\0');
        // /proc separates arguments by zero bytes, so "rclone", "rcd" and so on split into a list
        // with "rcd" at index 1. value() gives empty bytes where there is no such argument, as for
        // kernel threads, and an environment that cannot be read does not match either.
        if (arguments.value(1) == "rcd" &&
            fileBytes(folder + QStringLiteral("environ")).split('\0').contains(configEntry))
            daemons.append(pid);
    }
    return daemons;
}
