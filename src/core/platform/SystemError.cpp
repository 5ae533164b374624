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

bool IsNoSpaceError(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}
