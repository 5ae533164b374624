#include "RcloneDaemon.h"

#include "core/runloop/MessagePump.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

const QString kRcloneUser = QStringLiteral("fernhold");
// rclone needs well under a second to start; a loaded machine may take a few.
constexpr int kStartTimeoutMs = 20000;
constexpr int kEndTimeoutMs = 5000;
constexpr int kWaitSliceMs = 50;

// A password for one run from the system's random source: 192 bits.
QByteArray oneTimePassword()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The last line rclone wrote, as the reason it gave for ending.
QString lastLine(const QByteArray &output)
{
    const QStringList lines =
        QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts, Qt::CaseSensitive);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

TRcloneReply failedReply(const QString &error)
{
    TRcloneReply reply;
    reply.Error = error;
    return reply;
}

} // namespace

QString RcloneProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("rclone"));
}

bool ListRcloneRemotes(QStringList &remotes, QString &error)
{
    const QString program = RcloneProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("rclone is not installed");
        return false;
    }
    QProcess process;
    process.start(program, {QStringLiteral("listremotes")});
    if (!process.waitForFinished(kStartTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = QStringLiteral("rclone listremotes failed: ") +
                lastLine(process.readAllStandardError());
        process.kill();
        return false;
    }
    remotes.clear();
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const QString remote = line.trimmed();
        if (remote.endsWith(u':'))
            remotes.append(remote.chopped(1));
    }
    return true;
}

TRcloneDaemon::~TRcloneDaemon()
{
    End();
}

bool TRcloneDaemon::Start(QString &error)
{
    const QString program = RcloneProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("rclone is not installed");
        return false;
    }
    const QByteArray password = oneTimePassword();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RCLONE_RC_USER"), kRcloneUser);
    environment.insert(QStringLiteral("RCLONE_RC_PASS"), QString::fromLatin1(password));
    m_process.setProcessEnvironment(environment);
    const pid_t parent = getpid();
    m_process.setChildProcessModifier([parent] {
        // Only async-signal-safe calls here: this runs between fork and exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before the request above took effect.
        if (getppid() != parent)
            _exit(1);
    });
    m_process.setReadChannel(QProcess::StandardError);
    // rclone rcd writes nothing for us on its standard output; a pipe nobody reads could fill.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Port 0: the system picks a free one, and rclone names it, so no other program can have
    // taken it in between.
    m_process.start(program, {QStringLiteral("rcd"), QStringLiteral("--rc-addr"),
                              QStringLiteral("127.0.0.1:0")});
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("rclone could not be started: ") + m_process.errorString();
        return false;
    }
    static const QRegularExpression serving(
        QStringLiteral("Serving remote control on http://127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kStartTimeoutMs) {
        m_process.waitForReadyRead(kWaitSliceMs);
        output += m_process.readAllStandardError();
        if (const QRegularExpressionMatch match = serving.match(QString::fromUtf8(output));
            match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            break;
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    if (m_port == 0) {
        error = QStringLiteral("rclone rcd did not start: ") + lastLine(output);
        End();
        return false;
    }
    // What rclone logs from now on (failed copies) is read and dropped as events run, so that
    // its pipe never fills; the run reports each failure from the job's own answer.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_process.readAllStandardError(); });
    m_authorization =
        "Basic " + (kRcloneUser.toUtf8() + ':' + password).toBase64(QByteArray::Base64Encoding);
    return true;
}

TRcloneReply TRcloneDaemon::Call(const QString &method, const QJsonObject &parameters)
{
    if (m_port == 0)
        return failedReply(QStringLiteral("rclone is not running"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(kStartTimeoutMs))
        return failedReply(QStringLiteral("rclone does not answer: ") + socket.errorString());
    const QByteArray body = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    // HTTP/1.0: the answer ends when rclone closes the connection, with no chunks to join.
    socket.write("POST /" + method.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: " +
                 m_authorization + "\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.state() != QAbstractSocket::UnconnectedState) {
        socket.waitForReadyRead(kWaitSliceMs);
        answer += socket.readAll();
        // A long listing keeps the windows alive.
        PumpEvents();
    }
    answer += socket.readAll();
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine =
        answer.first(std::max<qsizetype>(headerEnd, 0)).split('\n').value(0).trimmed().split(' ');
    TRcloneReply reply;
    reply.Status = statusLine.value(1).toInt();
    if (headerEnd < 0 || reply.Status == 0)
        return failedReply(QStringLiteral("rclone ended the call to ") + method);
    const QJsonDocument document = QJsonDocument::fromJson(answer.sliced(headerEnd + 4));
    reply.Body = document.object();
    if (!reply.Ok()) {
        reply.Error = reply.Body.value(QStringLiteral("error")).toString();
        if (reply.Error.isEmpty())
            reply.Error = QString::fromUtf8(answer.sliced(headerEnd + 4)).trimmed();
    }
    return reply;
}

void TRcloneDaemon::End()
{
    m_port = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kEndTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kEndTimeoutMs);
    }
}
