#pragma once

// A small vfat file system (which takes "Case.txt" and "case.txt" for one name and holds no
// symbolic links) mounted on a temporary folder for one test: by the kernel where it can mount
// one, else through fusefat. Unmounted when it goes out of scope.

#include <QString>
#include <QTemporaryDir>

class VfatMount
{
public:
    VfatMount();
    ~VfatMount();
    VfatMount(const VfatMount &) = delete;
    VfatMount &operator=(const VfatMount &) = delete;

    bool IsMounted() const { return m_mounted; }
    // Why nothing could be mounted (for QSKIP).
    const QString &Failure() const { return m_failure; }
    // The mounted folder, ending with "/".
    QString Folder() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_fuse = false;
    QString m_failure;
};
