/*
 * Speaks one request over a connected local socket as a loop: wait briefly for a line, pass a stop
 * on once, then act on each complete line that has arrived. Front-end calls are replayed as they
 * come in, and the first line that settles the outcome ends the function.
 */
#include "HandOverClient.h"

#include "core/runloop/RunFlags.h"

namespace
{
// Bounds how long a stop can go unnoticed while the program is silent, since StopFlag is looked at
// only between waits.
constexpr int kReadWaitMs = 100;
} // namespace

THandOverAnswer HandOverCommand(QLocalSocket &socket, const QByteArray &request,
                                TerminalFrontEnd &front, QTextStream &err)
{
    using TKind = THandOverAnswer::TKind;
    socket.write(request);
    socket.flush();
    bool stopSent = false;
    const auto showLog = [&front](const QStringList &lines, const QString &fileName) {
        front.ShowLogErrors(lines, fileName);
    };
    for (;;) {
        // Buffered lines are looked for before the connection state, so an answer that arrived
        // just ahead of a disconnect is still read instead of being reported as Lost.
        if (!socket.canReadLine()) {
            if (socket.state() != QLocalSocket::ConnectedState)
                break;
            socket.waitForReadyRead(kReadWaitMs);
        }
        if (StopFlag != RunFlagOff && !stopSent) {
            socket.write(EncodeChannelLine(QStringLiteral("stop")));
            socket.flush();
            stopSent = true;
        }
        while (socket.canReadLine()) {
            const TChannelLine line = DecodeChannelLine(socket.readLine());
            if (line.Word == u"front") {
                ReplayFrontEndCall(line.Fields, front, showLog);
            } else if (line.Word == u"waiting") {
                err << QStringLiteral("Fernhold is running another operation; this one starts "
                                      "when it has finished.\n");
                err.flush();
            } else if (line.Word == u"busy") {
                return {TKind::Busy, {}, {}};
            } else if (line.Word == u"no-profile") {
                return {TKind::NoProfile, {}, {}};
            } else if (line.Word == u"refused") {
                return {TKind::Refused, {}, line.Fields.value(0)};
            } else if (const std::optional<TRelayedEnd> end = DecodeRelayedEnd(line)) {
                return {TKind::Ended, *end, {}};
            }
        }
    }
    return {TKind::Lost, {}, {}};
}
