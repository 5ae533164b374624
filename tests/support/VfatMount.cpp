#include "VfatMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{

// Runs a tool; its error output when it fails, an empty text when it succeeds.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(": ") + process.errorString();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
}

} // namespace

VfatMount::VfatMount()
{
    const QString image = m_dir.filePath("vfat.img");
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
        m_failure = QStringLiteral("no room for a vfat image");
        return;
    }
    file.close();
    QDir(m_dir.path()).mkdir("mnt");
    if (const QString failed = run("mkfs.vfat", {image}); !failed.isEmpty()) {
        m_failure = failed;
        return;
    }
    const QString kernel = run("mount", {"-o", "loop", image, Folder()});
    if (kernel.isEmpty()) {
        m_mounted = true;
        return;
    }
    const QString fuse = run("fusefat", {"-o", "rw+", image, Folder()});
    m_mounted = m_fuse = fuse.isEmpty();
    if (!m_mounted)
        m_failure = QStringLiteral("this machine cannot mount a vfat image (%1; %2)")
                        .arg(kernel.trimmed(), fuse.trimmed());
}

VfatMount::~VfatMount()
{
    if (m_mounted)
        run(m_fuse ? "fusermount" : "umount",
            m_fuse ? QStringList{"-u", Folder()} : QStringList{Folder()});
}

QString VfatMount::Folder() const
{
    return m_dir.filePath("mnt") + u'/';
}
