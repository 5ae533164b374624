/*
 * Holds a one-way flag: nothing here clears it once set.
 */
#include "Termination.h"

namespace
{
bool terminating = false;
} // namespace

bool IsApplicationTerminating()
{
    return terminating;
}

void RequestApplicationTermination()
{
    terminating = true;
}
