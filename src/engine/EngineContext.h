#pragma once

// What every engine operation works with: the store, the background history, the log, the
// front end that shows things to the user, and the sleep prevention.

#include "core/platform/FileSystem.h"

#include <QString>
#include <functional>
#include <optional>

class BackgroundHistory;
class DataStore;
class FrontEnd;
class LogBuffer;
class TAntiSleep;

// Free or total bytes of the file system that holds a folder; nothing when unknown.
using TDiskSpaceQuery = std::function<std::optional<qint64>(const QString &folder)>;

struct TEngineContext {
    DataStore &Store;
    BackgroundHistory &History;
    LogBuffer &Log;
    FrontEnd &Front;
    TAntiSleep &AntiSleep;
    TDiskSpaceQuery DiskFree = DiskFreeSize;
    TDiskSpaceQuery DiskTotal = DiskTotalSize;
};
