/*
 * Makes a file system image in a temporary folder, formats it and mounts it on a sub-folder beside
 * it. The kernel mount is tried first and fusefat second, and m_fuse records which one worked,
 * since the destructor needs the matching unmount command.
 */
#include "VfatMount.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>

VfatMount::VfatMount()
{
    const QString image = m_dir.filePath("vfat.img");
    QFile file(image);
    // Resizing gives the empty file its 8 MiB length, which mkfs.vfat takes as the size of the
    // disk.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
        m_failure = QStringLiteral("no room for a vfat image");
        return;
    }
    file.close();
    QDir(m_dir.path()).mkdir("mnt");
    if (const QString failed = runTool("mkfs.vfat", {image}); !failed.isEmpty()) {
        m_failure = failed;
        return;
    }
    const QString kernel = runTool("mount", {"-o", "loop", image, Folder()});
    if (kernel.isEmpty()) {
        m_mounted = true;
        return;
    }
    const QString fuse = runTool("fusefat", {"-o", "rw+", image, Folder()});
    m_mounted = m_fuse = fuse.isEmpty();
    // Both error texts are kept, so a skipped test shows why either way failed.
    if (!m_mounted)
        m_failure = QStringLiteral("this machine cannot mount a vfat image (%1; %2)")
                        .arg(kernel.trimmed(), fuse.trimmed());
}

VfatMount::~VfatMount()
{
    // The destructor body runs before m_dir is destroyed, so the unmount comes before the
    // temporary folder is removed.
    if (m_mounted)
        runTool(m_fuse ? "fusermount" : "umount",
                m_fuse ? QStringList{"-u", Folder()} : QStringList{Folder()});
}

QString VfatMount::Folder() const
{
    return m_dir.filePath("mnt") + u'/';
}
