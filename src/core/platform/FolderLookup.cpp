/*
 * Opens the folder once, in the constructor, and answers each StateOf through that handle by
 * turning the entry's kind into a TPathState.
 */
#include "FolderLookup.h"

TFolderLookup::TFolderLookup(const TFolderBelow &folder)
    : m_folder(TTargetFolder::OpenExisting(folder.Root, folder.Relative))
{
}

TPathState TFolderLookup::StateOf(const QString &name) const
{
    // Where the folder did not open, each name reads as Nothing; Error() tells this from an absent
    // entry.
    if (!m_folder.IsOpen())
        return {};
    const TTargetFolder::TEntry entry = m_folder.EntryOf(name);
    using TKind = TTargetFolder::TEntry::TKind;
    switch (entry.Kind) {
    case TKind::Missing:
        return {};
    case TKind::RegularFile:
        return {TPathState::RegularFile, entry.Size, entry.Modified};
    case TKind::Folder:
        return {TPathState::Folder, 0, 0};
    case TKind::Link:
    case TKind::Other:
        break;
    }
    return {TPathState::Other, 0, 0};
}
