#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace
{

const QByteArray kHandOverMessage = QByteArrayLiteral("fernhold-hand-over\n");
// A second start must not hang when the first one is itself just starting or stuck.
constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 100;
constexpr int kWriteWaitMs = 1000;

} // namespace

TSingleInstance::TSingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_name(InstanceName(dataFolder)),
      m_lock(QDir::temp().filePath(m_name + QStringLiteral(".lock")))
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
    const QFileInfo info(dataFolder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("fernhold-") + QString::fromLatin1(hash.toHex().left(24));
}

bool TSingleInstance::TryLock()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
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
    QLocalServer::removeServer(m_name);
    m_server->listen(m_name);
    connect(m_server.get(), &QLocalServer::newConnection, this, &TSingleInstance::readHandOver);
}

bool TSingleInstance::sendHandOver()
{
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(kConnectWaitMs))
            break;
        // The running instance may hold the lock but not yet listen.
        QThread::msleep(kConnectWaitMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.write(kHandOverMessage);
    const bool sent = socket.waitForBytesWritten(kWriteWaitMs);
    socket.disconnectFromServer();
    return sent;
}

void TSingleInstance::readHandOver()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto handle = [this, socket] {
            if (!socket->canReadLine())
                return;
            const bool matches = socket->readLine() == kHandOverMessage;
            socket->disconnectFromServer();
            if (matches)
                emit HandOverReceived(m_isMinimised && m_isMinimised());
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}
