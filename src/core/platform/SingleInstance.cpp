#include "SingleInstance.h"

#include "CommandChannel.h"
#include "DataFile.h"
#include "FileSystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QThread>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QByteArray kHandOverMessage = QByteArrayLiteral("fernhold-hand-over\n");
// A second start must not hang when the first one is itself just starting or stuck.
constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 100;
constexpr int kWriteWaitMs = 1000;

// A folder that is ours alone: a real folder (no link), owned by us, that nobody else may enter.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {
    };
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

TSingleInstance::TSingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder),
      m_path(PrivateFolder() + u'/' + InstanceName(dataFolder)),
      m_lock(m_path + QStringLiteral(".lock"))
{
    // Only a lock whose process has died is stale, however long the holder has been running.
    m_lock.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance()
{
    m_server.reset();
    m_lock.unlock();
}

QString TSingleInstance::InstanceName(const QString &dataFolder)
{
    // The folder's real path: a link to it, or a path through "..", meets the same lock.
    const QString path = ResolvedPath(dataFolder);
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("fernhold-") + QString::fromLatin1(hash.toHex().left(24));
}

QString TSingleInstance::PrivateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && isPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);
    const QByteArray own =
        QDir::tempPath().toLocal8Bit() + "/fernhold-" + QByteArray::number(qulonglong(geteuid()));
    // Made with no access for others; one that exists must be ours and closed just as well,
    // or someone else prepared it.
    mkdir(own.constData(), S_IRWXU);
    if (!isPrivateFolder(own))
        throw std::runtime_error(own.toStdString() +
                                 " is not a private folder of this user: remove it");
    return QString::fromLocal8Bit(own);
}

bool TSingleInstance::TryLock()
{
    if (m_lock.isLocked())
        return true;
    if (!m_lock.tryLock(0))
        return false;
    // Nobody else writes the folder now: what a killed save left there is nobody's.
    RemoveLeftSaves(m_dataFolder);
    return true;
}

TSingleInstance::TStart TSingleInstance::CheckPreviousInstance()
{
    if (!TryLock())
        return sendHandOver() ? TStart::HandedOver : TStart::InUse;
    if (!m_server)
        listen();
    return TStart::Running;
}

void TSingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left behind can only be a crashed instance's.
    QLocalServer::removeServer(m_path);
    m_server->listen(m_path);
    connect(m_server.get(), &QLocalServer::newConnection, this, &TSingleInstance::readHandOver);
}

std::unique_ptr<QLocalSocket> TSingleInstance::ConnectToRunningProgram()
{
    auto socket = std::make_unique<QLocalSocket>();
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket->connectToServer(m_path);
        if (socket->waitForConnected(kConnectWaitMs))
            return socket;
        // The running instance may hold the lock but not yet listen.
        QThread::msleep(kConnectWaitMs);
    }
    return nullptr;
}

bool TSingleInstance::sendHandOver()
{
    std::unique_ptr<QLocalSocket> socket = ConnectToRunningProgram();
    if (!socket)
        return false;
    socket->write(kHandOverMessage);
    const bool sent = socket->waitForBytesWritten(kWriteWaitMs);
    socket->disconnectFromServer();
    return sent;
}

void TSingleInstance::readHandOver()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto reader = std::make_shared<QMetaObject::Connection>();
        auto handle = [this, socket, reader] {
            if (!socket->canReadLine())
                return;
            disconnect(*reader);
            const QByteArray line = socket->readLine();
            if (IsCommandRequest(line)) {
                emit CommandReceived(socket, line);
                return;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            if (line == kHandOverMessage)
                emit HandOverReceived(m_isMinimised && m_isMinimised());
        };
        *reader = connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}
