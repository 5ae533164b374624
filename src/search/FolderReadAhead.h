#pragma once

// Reads the folders a walk comes to next on threads of its own, while the walk goes through the
// folder before them: listing a folder and reading its entries' details are system calls that
// wait for the file system, and folders are independent of one another. The walk still takes
// each folder in its own order, so what it reports, and in which order, does not depend on the
// threads.

#include "core/platform/DirectoryListing.h"
#include "core/platform/FolderLookup.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One entry of a folder as a reader kept it: a subfolder to descend into, an entry offered to
// the search with its details (or the errno of reading them), or both.
struct TFolderEntry {
    QString Name;
    bool Subfolder = false;
    bool Offered = false;
    int DetailsError = 0;
    TDirEntryDetails Details;
    // What is at the entry's name in the counterpart folder, when the search reads one along.
    std::optional<TPathState> Counterpart;
};

struct TFolderSnapshot {
    std::vector<TFolderEntry> Entries;
    // errno of the failure to open or to read the folder; 0 when there was none.
    int Error = 0;
};

class TFolderReadAhead
{
public:
    // Reads one folder; it gives up early, with what it has, once `cancelled` is set.
    using TReader =
        std::function<TFolderSnapshot(const QString &folder, const std::atomic<bool> &cancelled)>;

    // `reader` is called on up to `threads` threads at once, and in Take.
    TFolderReadAhead(TReader reader, int threads);
    // Drops what is queued and waits for the folders being read.
    ~TFolderReadAhead();
    TFolderReadAhead(const TFolderReadAhead &) = delete;
    TFolderReadAhead &operator=(const TFolderReadAhead &) = delete;

    // Queues `folder` to be read ahead.
    void Request(const QString &folder);
    // The folder's snapshot: the one read ahead (waiting until it is complete), or, when it was
    // not requested or no thread has started on it, read here.
    TFolderSnapshot Take(const QString &folder);

private:
    struct TJob {
        QString Folder;
        bool Started = false;
        bool Done = false;
        TFolderSnapshot Result;
    };
    void work();

    TReader m_reader;
    int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_queued;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<TJob>> m_queue;
    QHash<QString, std::shared_ptr<TJob>> m_jobs;
    bool m_closing = false;
    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool> m_neverCancelled{false};
};
