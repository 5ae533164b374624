#pragma once

#include <QString>
#include <stdexcept>

// A data file that cannot be read or written. Nothing on the way catches it: it reaches the
// application-wide error trap, which shows it in one status line, and the in-memory data stays
// as it was so that a later save tries again with everything.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) {}

    static FileError cannotOpen(const QString &path, const QString &reason)
    {
        return FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    }
    static FileError cannotCreate(const QString &path, const QString &reason)
    {
        return FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    }
};
