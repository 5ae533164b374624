/*
 * Reads the steady clock in milliseconds and keeps the low 32 bits.
 */
#include "Ticks.h"

#include <chrono>

quint32 TickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
