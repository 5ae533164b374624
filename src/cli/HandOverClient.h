#pragma once

// The tool's side of a command handed over to the desktop program that holds the Data folder:
// sends the request, shows each relayed front-end call on the tool's terminal front end (so the
// output is a direct run's), passes a stop (Ctrl+C, SIGTERM) on to the program, and returns how
// the operation ended there.

#include "TerminalFrontEnd.h"
#include "engine/FrontEndRelay.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QString>
#include <QTextStream>

struct THandOverAnswer {
    enum class TKind {
        Ended,     // the operation ran: see End
        Busy,      // another operation runs, and the tool asked not to wait
        NoProfile, // the program knows no such profile
        Refused,   // the program does not take the command: see Message
        Lost,      // the connection ended before the operation did
    };
    TKind Kind = TKind::Lost;
    TRelayedEnd End;
    QString Message;
};

THandOverAnswer HandOverCommand(QLocalSocket &socket, const QByteArray &request,
                                TerminalFrontEnd &front, QTextStream &err);
