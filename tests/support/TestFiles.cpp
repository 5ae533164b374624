#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QString TestFolder::file(const QString &relative) const
{
    return filePath(relative);
}

QString TestFolder::folder(const QString &relative) const
{
    QString path = filePath(relative);
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QString TestFolder::write(const QString &relative, const QByteArray &bytes,
                          const QDateTime &modified)
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
    }
    if (modified.isValid())
        setModified(path, modified);
    return path;
}

QString TestFolder::makeFolder(const QString &relative)
{
    QDir().mkpath(file(relative));
    return folder(relative);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    if (QFileInfo(path).isDir()) {
        // QFile cannot open a folder for writing; the time is set through the read handle.
        if (!f.open(QIODevice::ReadOnly))
            return false;
    } else if (!f.open(QIODevice::ReadWrite)) {
        return false;
    }
    return f.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray utf16File(const QStringList &lines, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes.append("\xFF\xFE", 2);
    for (const QString &line : lines) {
        const QString text = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return bytes;
}

int runAsNobody(const QString &program, const QStringList &arguments)
{
    QStringList args{"--reuid=65534", "--regid=65534", "--clear-groups", program};
    args += arguments;
    QProcess p;
    p.start("setpriv", args);
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
