#pragma once

// rclone's remote-control daemon (`rclone rcd`), started for one run and driven over its HTTP
// API on the loopback interface. rclone speaks SFTP, WebDAV, S3 and the rest and keeps the
// credentials of those servers in its own configuration; Fernhold only asks it to list, copy
// and move.
//
// The daemon listens on a port the system picks, which it names on its standard error, and
// accepts only a user and password made for this run. The password goes to it through its
// environment (readable by the same user only), never on its command line. It runs in its own
// process group, so that Ctrl+C in a terminal reaches only Fernhold, which winds the run up and
// then ends the daemon; and it is killed with Fernhold when Fernhold is killed.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The answer to one call: the HTTP status and the JSON object rclone returned; for a failed call
// its error text.
struct TRcloneReply {
    int Status = 0;
    QJsonObject Body;
    QString Error;

    bool Ok() const { return Status == 200; }
};

// The path of the rclone program; empty when it is not installed.
QString RcloneProgram();

// The remotes of the user's rclone configuration, without their colons. False, with the reason
// in `error`, when rclone cannot tell them.
bool ListRcloneRemotes(QStringList &remotes, QString &error);

class TRcloneDaemon
{
public:
    TRcloneDaemon() = default;
    // Ends the daemon.
    ~TRcloneDaemon();
    TRcloneDaemon(const TRcloneDaemon &) = delete;
    TRcloneDaemon &operator=(const TRcloneDaemon &) = delete;

    // Starts the daemon and waits until it listens. False, with the reason in `error`, when it
    // cannot start.
    bool Start(QString &error);
    bool IsRunning() const { return m_port != 0; }
    // Calls `method` ("operations/list", ...) with `parameters` and waits for the answer.
    TRcloneReply Call(const QString &method, const QJsonObject &parameters);
    // Ends the daemon; the jobs it still runs are abandoned.
    void End();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_authorization;
};
