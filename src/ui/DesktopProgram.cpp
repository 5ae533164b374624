#include "DesktopProgram.h"

#include "MainWindow.h"
#include "logs/LogsWindow.h"

TDesktopProgram::TDesktopProgram(const QString &programFolder)
    : m_store(programFolder), m_log(m_store.LogsFileName),
      m_form1(std::make_unique<TForm1>(m_store)),
      m_formLogs(std::make_unique<TFormLogs>(m_log, m_store))
{
    m_form1->SetLogsWindow(m_formLogs.get());
}

TDesktopProgram::~TDesktopProgram()
{
    // Lines appended since the last backup run (and the pruning done at start) would be lost.
    try {
        m_log.SaveLog();
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
    m_form1->SetLogsWindow(nullptr);
    m_formLogs.reset();
    m_form1.reset();
}
