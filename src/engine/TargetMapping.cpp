/*
 * Builds target base folders purely from path strings and compares them by prefix, without looking
 * at the disk.
 */
#include "TargetMapping.h"

namespace
{

QString withoutTrailingSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

QString withoutLeadingSeparator(const QString &path)
{
    return path.startsWith(u'/') ? path.sliced(1) : path;
}

} // namespace

void MapTargetBase(const QString &SourceBase, const QString &BackupTarget, QString &NewDirBase,
                   TDirStruct DirStruct)
{
    QString base = withoutTrailingSeparator(BackupTarget) + u'/';
    switch (DirStruct) {
    case dsFull:
        base += withoutLeadingSeparator(SourceBase);
        break;
    case dsFlat:
        // The end separator goes before the replacement, or 'abc/data/' would become 'abc_data_'.
        base += withoutTrailingSeparator(withoutLeadingSeparator(SourceBase)).replace(u'/', u'_');
        break;
    default:
        base += withoutLeadingSeparator(NewDirBase);
        break;
    }
    if (!base.endsWith(u'/'))
        base += u'/';
    NewDirBase = base;
}

bool TargetBasesOverlap(const QString &A, const QString &B, Qt::CaseSensitivity Case)
{
    // The trailing "/" on both keeps 'a/b/' from counting as the parent of 'a/bc/'.
    return A.startsWith(B, Case) || B.startsWith(A, Case);
}
