/*
 * Tells from one fstat whether an open file is regular and has at least two names.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

std::optional<TFileIdentity> SharedIdentityOf(const TFileDescriptor &file)
{
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink < 2)
        return std::nullopt;
    return TFileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}
