#include "DesktopProgram.h"

#include "DesktopFrontEnd.h"
#include "FernholdApplication.h"
#include "HandedOverCommands.h"
#include "RelayedFrontEnd.h"
#include "core/platform/SingleInstance.h"
#include "engine/BackupEngine.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"

TDesktopProgram::TDesktopProgram(const QString &programFolder)
    : m_store(programFolder), m_log(m_store.LogsFileName),
      m_form1(std::make_unique<TForm1>(m_store, m_log)),
      m_formLogs(std::make_unique<TFormLogs>(m_log, m_store)), m_history(m_store),
      m_front(std::make_unique<TDesktopFrontEnd>(*m_form1, *m_formLogs, m_store.LogsFileName,
                                                 m_store.WindowPlaces)),
      m_relayedFront(std::make_unique<TRelayedFrontEnd>(*m_front)),
      m_engine(std::make_unique<BackupEngine>(m_store, m_history, m_log, *m_relayedFront)),
      m_handedOver(std::make_unique<THandedOverCommands>(m_store, m_log, *m_engine, *m_relayedFront,
                                                         *m_form1))
{
    m_form1->SetLogsWindow(m_formLogs.get());
    m_form1->SetEngine(m_engine.get(), m_front.get());
    // Only once the main window stands: a store that cannot be opened ends the start instead.
    if (TFernholdApplication *app = TFernholdApplication::Instance()) {
        TForm1 *form = m_form1.get();
        app->SetExceptionHandler([form](QObject *sender, const std::exception &error) {
            form->AppException(sender, error);
        });
    }
}

void TDesktopProgram::AcceptHandOvers(TSingleInstance &instance)
{
    TForm1 *form = m_form1.get();
    instance.SetMinimisedQuery([form] { return form->isMinimized(); });
    QObject::connect(&instance, &TSingleInstance::HandOverReceived, form, &TForm1::BringToFront);
    // Queued: a command runs for long, and run inside the signal of the socket that brought it,
    // it would keep that socket from signalling the tool's stop (a socket does not signal new
    // data while one of its own handlers runs).
    QObject::connect(&instance, &TSingleInstance::CommandReceived, m_handedOver.get(),
                     &THandedOverCommands::Accept, Qt::QueuedConnection);
}

TDesktopProgram::~TDesktopProgram()
{
    // Lines appended since the last backup run (and the pruning done at start) would be lost.
    try {
        m_log.SaveLog();
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
    if (TFernholdApplication *app = TFernholdApplication::Instance())
        app->SetExceptionHandler({});
    m_form1->SetEngine(nullptr, nullptr);
    m_handedOver.reset();
    m_engine.reset();
    m_relayedFront.reset();
    m_front.reset();
    m_form1->SetLogsWindow(nullptr);
    m_formLogs.reset();
    m_form1.reset();
}
