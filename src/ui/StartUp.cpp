#include "StartUp.h"

#include "AppStyle.h"
#include "DesktopProgram.h"
#include "DesktopShell.h"
#include "FernholdApplication.h"
#include "MainWindow.h"
#include "core/platform/LocalTime.h"
#include "dialogs/MessageDialog.h"

#include <cstdio>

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
    PinLocalTimeZone();
    TFernholdApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Fernhold"));
    QCoreApplication::setApplicationName(QStringLiteral("fernhold"));
    // The program ends with its main window, whichever other windows are open then.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ApplyAppStyle(app);
    TShellInstalled shell;

    try {
        TDesktopProgram program(
            DataStore::ResolveProgramFolder(QCoreApplication::applicationDirPath()));
        program.Form1().show();
        return app.exec();
    } catch (const std::exception &error) {
        // Started from a desktop menu nobody reads the terminal.
        std::fprintf(stderr, "Fernhold cannot start: %s\n", error.what());
        ShowMessageDialog(QStringLiteral("Error"), QString::fromUtf8(error.what()));
        return 1;
    }
}
