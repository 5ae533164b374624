#include "Trash.h"

#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace
{

// QFile::moveToTrash (Qt 6.4) reports success yet moves the file into the current working
// folder when the home trash cannot be set up, as happens when its parent folder does not
// exist yet. So the home trash is made ready first, private to the user as the trash
// convention asks, and without it nothing is moved.
bool makeHomeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    constexpr auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QDir data(dataHome);
    for (const QString &folder :
         {QStringLiteral("Trash"), QStringLiteral("Trash/files"), QStringLiteral("Trash/info")}) {
        if (!data.exists(folder) && !data.mkdir(folder, privateFolder))
            return false;
    }
    return true;
}

} // namespace

bool RecycleDelete(const QString &path)
{
    return PathExists(path) && makeHomeTrash() && QFile::moveToTrash(path);
}
