#pragma once

// A small tmpfs that a test mounts to see what the program does on a full disk. Mounting needs
// root; where the machine does not allow it, Mounted() is false and Reason() says why (the test
// then skips with that reason).

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    // Mounts a file system of `sizeKiB` KiB on `folder` (which must exist), or on a new
    // temporary folder when none is given.
    explicit SmallDisk(int sizeKiB, const QString &folder = QString());
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    const QString &Reason() const { return m_reason; }
    // The mounted folder, with a trailing "/".
    QString Path() const;

    // Fills the disk with the file "filler" in `Path()` until only `freeBytes` (whole pages)
    // are left; false when that cannot be done.
    bool Fill(qint64 freeBytes);

private:
    QTemporaryDir m_temporary;
    QString m_path;
    bool m_mounted = false;
    QString m_reason;
};
