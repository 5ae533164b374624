#include "StartUp.h"

#include "AppStyle.h"
#include "DesktopProgram.h"
#include "DesktopShell.h"
#include "FernholdApplication.h"
#include "core/Records.h"
#include "core/platform/LocalTime.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/StopSignals.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/windows/MainWindow.h"

#include <QIcon>
#include <cstdio>
#include <cstring>

namespace
{

// The desktop hand-off for the program's run; the default (nothing) again afterwards.
class TShellInstalled
{
public:
    TShellInstalled() { SetShellHandOff(&m_shell); }
    ~TShellInstalled() { SetShellHandOff(nullptr); }

private:
    TDesktopShell m_shell;
};

} // namespace

int RunFernhold(int argc, char **argv)
{
    // Answered before any window system is needed, so that it works in a plain terminal too.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("fernhold %s\n", AppVersion);
        return 0;
    }
    PinLocalTimeZone();
    TFernholdApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Fernhold"));
    QCoreApplication::setApplicationName(QStringLiteral("fernhold"));
    // Task bars match the window to the installed desktop entry and take its icon; the window
    // icon serves where they do not.
    QGuiApplication::setDesktopFileName(QStringLiteral(FERNHOLD_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/logo.svg")));
    // The program ends with its main window, whichever other windows are open then.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ApplyAppStyle(app);
    TShellInstalled shell;
    try {
        return RunProgram(DataStore::ResolveProgramFolder(QCoreApplication::applicationDirPath()));
    } catch (const std::exception &error) {
        // Started from a desktop menu nobody reads the terminal.
        std::fprintf(stderr, "Fernhold cannot start: %s\n", error.what());
        ShowMessageDialog(QStringLiteral("Error"), QString::fromUtf8(error.what()));
        return 1;
    }
}

int RunProgram(const QString &programFolder)
{
    // A session ending or `kill` closes the program the way its Quit button does, so the run
    // under way winds up and the log and settings are written.
    TStopSignalNotifier stopSignals;
    // Checked before anything is loaded: a second start hands over and ends without writing
    // the settings that the running instance owns.
    const QString dataFolder = DataStore(programFolder).DataFolder();
    TSingleInstance instance(dataFolder);
    switch (instance.CheckPreviousInstance()) {
    case TSingleInstance::TStart::HandedOver:
        return 0;
    case TSingleInstance::TStart::InUse:
        ShowMessageDialog(QStringLiteral("Fernhold"),
                          QStringLiteral("The data folder %1 is in use by fernhold-cli. Start "
                                         "Fernhold again when it has finished.")
                              .arg(dataFolder));
        return 1;
    case TSingleInstance::TStart::Running:
        break;
    }
    TDesktopProgram program(programFolder);
    program.AcceptHandOvers(instance);
    QObject::connect(&stopSignals, &TStopSignalNotifier::Received, &program.Form1(),
                     &QWidget::close);
    program.Form1().show();
    return QCoreApplication::exec();
}
