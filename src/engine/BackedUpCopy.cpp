#include "BackedUpCopy.h"

#include "FileCopy.h"
#include "core/TextHelpers.h"
#include "core/platform/FileSystem.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/SystemError.h"
#include "core/platform/TargetFolder.h"

namespace
{

// Where the walk to a copy starts, the folders below it and the copy's name.
struct TCopyPlace {
    QString Root;
    QString Folders;
    QString Name;
};

TCopyPlace placeOf(const QString &copy)
{
    const QString folder = FolderPart(copy);
    QString root;
    for (qsizetype slash = copy.indexOf(u'/');
         slash >= 0 && slash < folder.size() && root.isEmpty();
         slash = copy.indexOf(u'/', slash + 1)) {
        if (IsRealFile(copy.first(slash + 1) + TargetMarkerName))
            root = copy.first(slash + 1);
    }
    if (root.isEmpty()) {
        const qsizetype versions = copy.indexOf(u'/' + VersionsFolderName + u'/');
        root = versions >= 0 ? copy.first(versions + 1) : folder;
    }
    return {root, folder.sliced(root.size()), copy.sliced(folder.size())};
}

TTargetFolder folderOf(const TCopyPlace &place)
{
    return TTargetFolder::OpenExisting(place.Root, place.Folders);
}

// What `entry`, found in `folder`, means for a restore.
TCopyLook lookAt(const TTargetFolder &folder, const TTargetFolder::TEntry &entry,
                 qint64 recordedSize)
{
    using TKind = TTargetFolder::TEntry::TKind;
    TCopyLook look;
    if (!folder.IsOpen()) {
        look.Missing = IsMissingError(folder.Error());
        if (!look.Missing)
            look.Problem = TargetFolderFailure(folder).FailureText;
        return look;
    }
    switch (entry.Kind) {
    case TKind::Missing:
        look.Missing = IsMissingError(entry.Error);
        if (!look.Missing)
            look.Problem = CopyFailureText(entry.Error);
        break;
    case TKind::Link:
        look.Problem = QStringLiteral("The copy is a link");
        break;
    case TKind::Folder:
    case TKind::Other:
        look.Problem = QStringLiteral("The copy is not a regular file");
        break;
    case TKind::RegularFile:
        look.Size = entry.Size;
        look.Modified = entry.Modified;
        look.Problem = SizeProblem(entry.Size, recordedSize);
        break;
    }
    return look;
}

} // namespace

QString SizeProblem(qint64 size, qint64 recordedSize)
{
    if (recordedSize < 0 || size == recordedSize)
        return QString();
    return QStringLiteral("The copy's size differs from the history: %1 of %2 bytes")
        .arg(size)
        .arg(recordedSize);
}

TCopyLook LookAtCopy(const QString &copy, qint64 recordedSize)
{
    const TCopyPlace place = placeOf(copy);
    const TTargetFolder folder = folderOf(place);
    return lookAt(folder, folder.IsOpen() ? folder.EntryOf(place.Name) : TTargetFolder::TEntry(),
                  recordedSize);
}

TCopyLook OpenCopy(const QString &copy, qint64 recordedSize, TFileDescriptor &file)
{
    const TCopyPlace place = placeOf(copy);
    const TTargetFolder folder = folderOf(place);
    TTargetFolder::TEntry entry;
    if (folder.IsOpen())
        entry = folder.OpenForReading(place.Name, file);
    const TCopyLook look = lookAt(folder, entry, recordedSize);
    if (look.Missing || !look.Problem.isEmpty())
        file = TFileDescriptor(-1);
    return look;
}
