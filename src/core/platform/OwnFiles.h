#pragma once

// The files the program itself leaves in a backup target: the temporary file of a copy under
// way ("." + name + ".fernhold-part", or a short random hidden name with the same ending) and
// the marker that names a folder as a backup target, and the folder that keeps the versions of
// replaced copies. No search ever finds them, whatever a
// profile's options say: a backup of a folder that holds an earlier backup must not copy them.

#include <QString>
#include <QStringView>

inline const QString PartFileSuffix = QStringLiteral(".fernhold-part");
inline const QString TargetMarkerName = QStringLiteral(".fernhold-target");
inline const QString VersionsFolderName = QStringLiteral(".fernhold-versions");

inline bool IsOwnFileName(QStringView name)
{
    return name.endsWith(PartFileSuffix) || name == TargetMarkerName || name == VersionsFolderName;
}
