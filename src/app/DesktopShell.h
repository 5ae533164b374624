#pragma once

// The desktop program's shell hand-off: the user's default applications through Qt's desktop
// services, the file manager through D-Bus.

#include "core/platform/Shell.h"

class TDesktopShell final : public TShellHandOff
{
public:
    bool OpenUrl(const QUrl &url) override;
    bool ShowItem(const QString &fileName) override;
};
