/*
 * Judges whether a backed-up copy may be restored, and opens it for reading when it may. A path is
 * first split into a starting root, the folders below it and a name; the folder is then taken from
 * a small cache or opened, and the entry found in it is turned into a verdict. Looking and opening
 * share these steps and the same verdict, so both refuse the same things. The remembered marker
 * root and the cache carry over between calls, which makes a series of copies from one folder
 * cheap.
 */
#include "BackedUpCopy.h"

#include "FileCopy.h"
#include "core/TextHelpers.h"
#include "core/platform/FileSystem.h"
#include "core/platform/OwnFiles.h"
#include "core/platform/SystemError.h"
#include "core/platform/TargetFolder.h"

#include <algorithm>

namespace
{

// Folders kept open: a kept version lies in a folder of each run, and a plan asks for the
// versions of one file after another of the same folder.
constexpr size_t kOpenFolders = 16;

// What `entry`, found in `folder`, means for a restore.
TCopyLook lookAt(const TTargetFolder &folder, const TTargetFolder::TEntry &entry,
                 qint64 recordedSize)
{
    using TKind = TTargetFolder::TEntry::TKind;
    TCopyLook look;
    if (!folder.IsOpen()) {
        // An absent folder means an absent copy; a folder that fails to open for another reason is
        // a problem to report, not a missing file.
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
        // Size and time are filled in even when the size check below finds a problem.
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

TBackedUpCopies::TPlace TBackedUpCopies::placeOf(const QString &copy)
{
    const QString folder = FolderPart(copy);
    // The folders above the last target found were looked at then.
    QString root =
        !m_markerRoot.isEmpty() && copy.startsWith(m_markerRoot) ? m_markerRoot : QString();
    // Probes from the top down and stops at the first marker. For "/mnt/b/docs/a.txt" with the
    // marker in "/mnt/b/", it tries "/", "/mnt/" and "/mnt/b/", and the last becomes the root. A
    // remembered root that begins the path skips the loop.
    for (qsizetype slash = copy.indexOf(u'/');
         root.isEmpty() && slash >= 0 && slash < folder.size();
         slash = copy.indexOf(u'/', slash + 1)) {
        if (IsRealFile(copy.first(slash + 1) + TargetMarkerName))
            root = m_markerRoot = copy.first(slash + 1);
    }
    if (root.isEmpty()) {
        // The first match is the outermost versions folder. Adding 1 keeps the slash in the root,
        // which the split below relies on.
        const qsizetype versions = copy.indexOf(u'/' + VersionsFolderName + u'/');
        root = versions >= 0 ? copy.first(versions + 1) : folder;
    }
    // The three parts joined give the path again; the root must be a prefix of the folder part for
    // the slicing to hold.
    return {root, folder.sliced(root.size()), copy.sliced(folder.size())};
}

// The returned reference is good only until the next call, which may reorder the vector, erase
// from it or grow it. A folder that failed to open is cached as well, so it is not tried again
// while it stays in the list.
const TTargetFolder &TBackedUpCopies::folderOf(const TPlace &place)
{
    const QString key = place.Root + place.Folders;
    const auto found = std::find_if(m_folders.begin(), m_folders.end(),
                                    [&key](const auto &folder) { return folder.first == key; });
    if (found != m_folders.end()) {
        // Moves the hit to the end and keeps the order of the rest: A, B, C with B found becomes
        // A, C, B. The front is therefore the folder unused for longest, the one dropped when the
        // list is full.
        std::rotate(found, found + 1, m_folders.end());
    } else {
        if (m_folders.size() == kOpenFolders)
            m_folders.erase(m_folders.begin());
        m_folders.emplace_back(key, TTargetFolder::OpenExisting(place.Root, place.Folders));
    }
    return m_folders.back().second;
}

TCopyLook TBackedUpCopies::LookAt(const QString &copy, qint64 recordedSize)
{
    const TPlace place = placeOf(copy);
    const TTargetFolder &folder = folderOf(place);
    // The empty entry is only a filler: with a closed folder the verdict comes from the folder's
    // error alone.
    return lookAt(folder, folder.IsOpen() ? folder.EntryOf(place.Name) : TTargetFolder::TEntry(),
                  recordedSize);
}

TCopyLook TBackedUpCopies::Open(const QString &copy, qint64 recordedSize, TFileDescriptor &file)
{
    const TPlace place = placeOf(copy);
    const TTargetFolder &folder = folderOf(place);
    TTargetFolder::TEntry entry;
    if (folder.IsOpen())
        entry = folder.OpenForReading(place.Name, file);
    const TCopyLook look = lookAt(folder, entry, recordedSize);
    // The entry may have been opened before its size was found wrong, so the descriptor is
    // replaced with an invalid one and the caller cannot read a refused copy.
    if (look.Missing || !look.Problem.isEmpty())
        file = TFileDescriptor(-1);
    return look;
}
