#pragma once

// Keeps the computer and its display awake while a backup runs. Enabling takes a "sleep:idle"
// inhibitor from logind (held as long as its descriptor stays open) and asks the desktop's
// screen saver to stay off; disabling gives both back. Without a bus or without these services
// nothing happens and the backup runs unchanged.

#include <QDBusUnixFileDescriptor>
#include <optional>

class TAntiSleep
{
public:
    TAntiSleep() = default;
    virtual ~TAntiSleep() = default;
    TAntiSleep(const TAntiSleep &) = delete;
    TAntiSleep &operator=(const TAntiSleep &) = delete;

    // Setting the value it already has does nothing.
    void SetEnabled(bool value);

protected:
    virtual void Apply(bool enable);

private:
    bool FEnabled = false;
    // Closing the descriptor (also when the program ends) ends logind's inhibitor; the screen
    // saver forgets its inhibition when our bus connection closes.
    QDBusUnixFileDescriptor m_sleepInhibitor;
    std::optional<uint> m_screenSaverCookie;
};

// The one application-wide instance.
TAntiSleep &AntiSleep();
