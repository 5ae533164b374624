#pragma once

#include "core/platform/DataFile.h"

#include <QString>
#include <stdexcept>

// A data file that cannot be read or written. Nothing on the way catches it: it reaches the
// application-wide error trap, which shows it in one status line, and the in-memory data stays
// as it was so that a later save tries again with everything.
class FileError : public std::runtime_error
{
public:
    enum class TKind {
        Read,           // the file exists but cannot be read
        NotRegularFile, // a folder, a FIFO or a device is in a data file's place
        Unsafe,         // other users could have put the file there (see DataFileSafety)
        Write,          // the file cannot be written (its previous content is kept)
    };

    explicit FileError(const QString &message, TKind kind = TKind::Write, bool noSpace = false)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_noSpace(noSpace)
    {
    }

    TKind Kind() const { return m_kind; }
    // The disk, or the user's quota on it, is full.
    bool NoSpace() const { return m_noSpace; }

    static FileError cannotCreate(const QString &path, const QString &reason)
    {
        return FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    }
    static FileError cannotRead(const QString &path, const TDataFileError &error)
    {
        return FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error.Text()),
                         kindOf(error, TKind::Read));
    }
    static FileError cannotSave(const QString &path, const TDataFileError &error)
    {
        return FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error.Text()),
                         kindOf(error, TKind::Write), error.NoSpace());
    }

private:
    static TKind kindOf(const TDataFileError &error, TKind otherwise)
    {
        if (!error.Danger.isEmpty())
            return TKind::Unsafe;
        return error.NotRegularFile ? TKind::NotRegularFile : otherwise;
    }

    TKind m_kind;
    bool m_noSpace;
};
