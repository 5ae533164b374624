/*
 * Alternates event processing with one-millisecond sleeps until the time has passed or the
 * application is terminating.
 */
#include "Delay.h"

#include "Termination.h"
#include "Ticks.h"

#include <QCoreApplication>
#include <QThread>

void DelayWithMessages(quint32 ms)
{
    const quint32 start = TickCount();
    while (!IsApplicationTerminating()) {
        QCoreApplication::processEvents();
        // The events just processed may have requested termination, so this is asked again before
        // sleeping.
        if (IsApplicationTerminating() || TickDiff(TickCount(), start) > ms)
            return;
        QThread::msleep(1);
    }
}
