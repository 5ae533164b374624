/*
 * Collects target folders during a run and copies their source folders' metadata at the end. Note
 * walks up from the folder written into and stops at the limit PrivateFrom computes; Finish
 * empties the collection and handles the deepest folders first.
 */
#include "WrittenFolders.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// The folder above `folder` (both ending with "/").
QStringView parentFolder(QStringView folder)
{
    // The search starts before the trailing "/": for 'a/b/' it finds index 1 and returns 'a/'.
    return folder.first(folder.lastIndexOf(u'/', folder.size() - 2) + 1);
}

// The last name of `folder` (ending with "/").
QStringView lastName(QStringView folder)
{
    const QStringView parent = parentFolder(folder);
    return folder.sliced(parent.size(), folder.size() - parent.size() - 1);
}

} // namespace

// Climbs both paths together while their last names agree. The target base itself counts whatever
// its name: 'x/y/' for '/home/u/docs/' stops at once and gives 2, the length of 'x/', so only 'y/'
// and what lies below it are included.
qsizetype TWrittenFolders::PrivateFrom(const QString &targetBase, QStringView basePath) const
{
    QStringView target = targetBase;
    QStringView source = basePath;
    while (source.size() > 1 && parentFolder(target).size() > m_root.size() &&
           lastName(target) == lastName(source)) {
        target = parentFolder(target);
        source = parentFolder(source);
    }
    if (target.size() <= m_root.size())
        return 0;
    return parentFolder(target).size() - m_root.size();
}

void TWrittenFolders::Note(const QString &targetBase, qsizetype basePathLength,
                           const QString &sourceFolder)
{
    if (sourceFolder == m_lastSource && targetBase == m_lastTargetBase)
        return;
    m_lastSource = sourceFolder;
    m_lastTargetBase = targetBase;
    QString target = targetBase;
    target += QStringView(sourceFolder).sliced(basePathLength);
    QStringView source = sourceFolder;
    // Each folder noted has every folder above it noted too: the walk up ends at the first
    // folder known.
    const qsizetype top =
        m_root.size() + PrivateFrom(targetBase, sourceFolder.first(basePathLength));
    // Lengths can stand for positions because target only ever loses names at its end. With 'x/y/'
    // as above, 'y/' is noted and 'x/' is not.
    while (target.size() > m_root.size() && target.size() > top && !m_folders.contains(target)) {
        m_folders.insert(target, source.toString());
        target.truncate(parentFolder(target).size());
        source = parentFolder(source);
    }
}

TMetadataLoss TWrittenFolders::Finish(TOwnership ownership)
{
    std::vector<std::pair<QString, QString>> folders(m_folders.keyValueBegin(),
                                                     m_folders.keyValueEnd());
    m_folders.clear();
    m_lastSource.clear();
    m_lastTargetBase.clear();
    const auto depth = [](const QString &folder) { return folder.count(u'/'); };
    // Folders with equally many separators cannot contain one another, so their order does not
    // matter.
    std::sort(folders.begin(), folders.end(),
              [&depth](const auto &a, const auto &b) { return depth(a.first) > depth(b.first); });
    TMetadataLoss loss;
    for (const auto &[target, source] : folders)
        loss.Add(CopyFolderMetadata(source, m_root, QStringView(target).sliced(m_root.size()),
                                    ownership, true));
    return loss;
}
