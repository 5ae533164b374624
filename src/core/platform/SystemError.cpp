/*
 * Turns errno values into the system's text, read in the local encoding, and sorts them into a few
 * classes that callers can branch on.
 */
#include "SystemError.h"

#include <cerrno>
#include <cstring>

QString ErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString LastErrorText()
{
    return ErrorText(errno);
}

bool ErrorEndsBatch(int errorNumber)
{
    return IsNoSpaceError(errorNumber) || errorNumber == EROFS || errorNumber == EIO;
}

bool IsNoSpaceError(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

bool IsMissingError(int errorNumber)
{
    return errorNumber == ENOENT || errorNumber == ENOTDIR;
}
