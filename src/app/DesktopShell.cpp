/*
 * Passes URLs to Qt's desktop services and files to the file manager.
 */
#include "DesktopShell.h"

#include <QDesktopServices>

bool TDesktopShell::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool TDesktopShell::ShowItem(const QString &fileName)
{
    return ShowItemInFileManager(fileName);
}
