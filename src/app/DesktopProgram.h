#pragma once

// The desktop program's long-lived parts for one program folder, made in start-up order: the
// store, opened by the main window's creation; the log, loaded by the Logs window's creation;
// the background history and the engine with its front end over the windows. They are torn
// down in reverse order, and on the way out the log and the settings are written.

#include "core/DataStore.h"
#include "history/BackgroundHistory.h"
#include "logs/LogBuffer.h"

#include <QString>
#include <memory>

class BackupEngine;
class TDesktopFrontEnd;
class TForm1;
class TFormLogs;
class THandedOverCommands;
class TRelayedFrontEnd;
class TSingleInstance;

class TDesktopProgram
{
public:
    // `programFolder` holds (or will hold) the Data folder.
    explicit TDesktopProgram(const QString &programFolder);
    ~TDesktopProgram();
    TDesktopProgram(const TDesktopProgram &) = delete;
    TDesktopProgram &operator=(const TDesktopProgram &) = delete;

    // A later start on the same Data folder brings the main window to the front, and a backup,
    // count or check of fernhold-cli on it runs here.
    void AcceptHandOvers(TSingleInstance &instance);

    DataStore &Store() { return m_store; }
    LogBuffer &Log() { return m_log; }
    TForm1 &Form1() { return *m_form1; }
    TFormLogs &FormLogs() { return *m_formLogs; }
    TDesktopFrontEnd &Front() { return *m_front; }

private:
    DataStore m_store;
    LogBuffer m_log;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TFormLogs> m_formLogs;
    BackgroundHistory m_history;
    std::unique_ptr<TDesktopFrontEnd> m_front;
    std::unique_ptr<TRelayedFrontEnd> m_relayedFront;
    std::unique_ptr<BackupEngine> m_engine;
    std::unique_ptr<THandedOverCommands> m_handedOver;
};
