#pragma once

#include "core/platform/Shell.h"

#include <QStringList>

// A shell hand-off that records every call ("open <url>", "show <file>") instead of starting
// anything.
class TRecordingShell final : public TShellHandOff
{
public:
    bool showItemTaken = true;
    QStringList calls;

    bool OpenUrl(const QUrl &url) override
    {
        calls << "open " + url.toString();
        return true;
    }
    bool ShowItem(const QString &fileName) override
    {
        calls << "show " + fileName;
        return showItemTaken;
    }
};
