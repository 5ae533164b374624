#pragma once

// The user's service manager (systemd --user), through systemctl.

#include <QString>
#include <QStringList>

// Runs `systemctl --user` with `arguments`; true when it ran and succeeded. False where there is
// no user manager (a container, a session without systemd) or no systemctl.
bool RunUserSystemctl(const QStringList &arguments);
