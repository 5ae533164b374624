#include "HandedOverCommands.h"

#include "RelayedFrontEnd.h"
#include "core/DataStore.h"
#include "core/platform/CommandChannel.h"
#include "core/runloop/RunFlags.h"
#include "engine/BackupEngine.h"
#include "engine/FrontEndRelay.h"
#include "engine/RunNotice.h"
#include "ui/windows/MainWindow.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>

namespace
{

// A waiting command looks again this often whether the program is free.
constexpr int kRetryMs = 200;

// The request's fields after the version and the Data folder: command, wait or no-wait,
// profile, and for a backup the target folder and whether the history may stand for it.
enum TRequestField { rfVersion, rfData, rfCommand, rfWait, rfProfile, rfTarget, rfUseHistory };

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Why a request cannot be taken; empty when it can.
QString refusal(const TChannelLine &request, const QString &dataFolder)
{
    const QStringList &f = request.Fields;
    if (f.value(rfVersion) != QString::number(CommandProtocolVersion))
        return QStringLiteral("This Fernhold speaks another version of the hand-over than this "
                              "fernhold-cli; use the tool that came with it.");
    if (f.size() <= rfData || !sameFolder(f[rfData], dataFolder))
        return QStringLiteral("Fernhold holds another data folder than %1.").arg(f.value(rfData));
    const QString command = f.value(rfCommand);
    const qsizetype expected = command == u"backup" ? rfUseHistory + 1 : rfProfile + 1;
    if ((command != u"backup" && command != u"count" && command != u"check") ||
        f.size() != expected)
        return QStringLiteral("Fernhold does not run this command for fernhold-cli.");
    return {};
}

} // namespace

THandedOverCommands::THandedOverCommands(DataStore &store, LogBuffer &log, BackupEngine &engine,
                                         TRelayedFrontEnd &front, TForm1 &form1)
    : m_store(store), m_log(log), m_engine(engine), m_front(front), m_form1(form1)
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &THandedOverCommands::runWaiting);
}

bool THandedOverCommands::busy() const
{
    return m_running || m_engine.Busy();
}

void THandedOverCommands::Accept(QLocalSocket *socket, const QByteArray &request)
{
    const TChannelLine line = DecodeChannelLine(request);
    if (const QString refused = refusal(line, m_store.DataFolder()); !refused.isEmpty()) {
        finish(socket, EncodeChannelLine(QStringLiteral("refused"), {refused}));
        return;
    }
    if (!busy() && m_waiting.isEmpty()) {
        run(socket, line);
        return;
    }
    if (line.Fields[rfWait] != u"wait") {
        finish(socket, EncodeChannelLine(QStringLiteral("busy")));
        return;
    }
    socket->write(EncodeChannelLine(QStringLiteral("waiting")));
    socket->flush();
    m_waiting.append({socket, request});
    m_retry.start();
}

void THandedOverCommands::runWaiting()
{
    // A tool that gave up waiting (Ctrl+C) has closed its connection.
    m_waiting.removeIf([](const TWaiting &waiting) {
        if (waiting.Socket && waiting.Socket->state() == QLocalSocket::ConnectedState)
            return false;
        if (waiting.Socket)
            waiting.Socket->deleteLater();
        return true;
    });
    if (m_waiting.isEmpty())
        m_retry.stop();
    if (m_waiting.isEmpty() || busy())
        return;
    const TWaiting next = m_waiting.takeFirst();
    run(next.Socket, DecodeChannelLine(next.Request));
}

void THandedOverCommands::run(QLocalSocket *socket, const TChannelLine &request)
{
    const QStringList &f = request.Fields;
    const int row = m_store.FindProfile(f[rfProfile]);
    if (row < 0) {
        finish(socket, EncodeChannelLine(QStringLiteral("no-profile")));
        return;
    }
    m_running = true;
    QPointer<QLocalSocket> peer(socket);
    TFrontEndEncoder encoder(
        [peer](const QByteArray &line) {
            if (peer)
                peer->write(line);
        },
        m_log);
    // The tool's Ctrl+C, or the tool ending, stops the operation as the Stop button does.
    const auto stop = [] { StopFlag = RunFlagOn; };
    const auto readStops = [socket, stop] {
        while (socket->canReadLine()) {
            if (DecodeChannelLine(socket->readLine()).Word == u"stop")
                stop();
        }
    };
    const QMetaObject::Connection stopLine =
        connect(socket, &QLocalSocket::readyRead, this, readStops);
    const QMetaObject::Connection toolGone =
        connect(socket, &QLocalSocket::disconnected, this, stop);
    // A stop the tool sent while its command waited is already here.
    readStops();
    m_front.SetRelay(&encoder);
    // An error that cuts the operation short (the status line shows it) ends the connection,
    // and the tool says that the program ended before the operation did.
    auto cutShort = qScopeGuard([peer] {
        if (peer)
            peer->disconnectFromServer();
    });
    const QByteArray end = [&] {
        const auto done = qScopeGuard([&] {
            m_front.SetRelay(nullptr);
            disconnect(stopLine);
            disconnect(toolGone);
            m_running = false;
        });
        const QString &command = f[rfCommand];
        if (command == u"backup") {
            const BackupEngine::TBackupReport report =
                m_engine.Backup(row, f[rfTarget], f[rfUseHistory] == u"1");
            // Nobody may be watching a run the tool started (cron, a timer).
            NotifyRunEnd(m_store.ProfileList.GetTokenStr(row, "Name"), report,
                         m_store.LogsFileName);
            return EncodeBackupEnd(report, StopFlag != RunFlagOff);
        }
        const std::optional<TScanOutcome> outcome =
            command == u"count" ? m_engine.Count(row) : m_engine.CheckNewFiles(row);
        return EncodeScanEnd(outcome, StopFlag != RunFlagOff);
    }();
    cutShort.dismiss();
    m_form1.RepaintProfileList();
    if (peer)
        finish(peer, end);
}

void THandedOverCommands::finish(QLocalSocket *socket, const QByteArray &line)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(line);
    // The program may end right after (a Quit during the run): the tool must still get it.
    socket->waitForBytesWritten(1000);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}
