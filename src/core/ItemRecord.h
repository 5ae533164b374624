#pragma once

// A new record of a profile's item list, made from a path the user chose or dropped: the path as
// the list keeps it, the folder that receives the item in the backup, the size and the date.

#include "Tokens.h"

#include <QList>
#include <QString>
#include <QStringView>

struct TItemPath {
    // An existing folder ends with "/"; anything else is taken as a file.
    QString File;
    bool IsDir = false;
};

TItemPath ItemPathOf(const QString &path);

// "/" followed by the name of the item's folder (of the folder itself, or of the folder that
// holds the file): '/abc/data/' gives "/data", the root gives "/".
QString DefaultTargetDir(const TItemPath &item);

// File, FileSize, FileDate, IsDir, TargetDir and an empty Exclude. A file's size is "-1" and its
// date empty when there is nothing at the path; a folder has no size.
QList<TokenValue> NewItemValues(const TItemPath &item);

// False when `text` holds the record separator "|" or a line break: the record cannot keep it.
bool RecordCanHold(QStringView text);
