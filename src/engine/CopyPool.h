#pragma once

// Copies of small files on a few worker threads. Many small copies on one disk wait on system
// calls and metadata, not on bandwidth: while one copy waits, others proceed, and the disk stays
// busy. The pool only copies; the run that feeds it decides, records and logs every file itself,
// on its own thread and in its own order, so results never depend on timing.
//
// A copy keeps the guarantees of CopyFileReplacing: the previous copy stays until the new one is
// complete, and a copy that is abandoned leaves no temporary file. Workers hold still while a
// pause is requested (PauseFlag), between chunks and before they start the next copy.

#include "core/platform/KernelCopy.h"
#include "core/platform/TargetFolder.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TCopyPool
{
public:
    // One copy handed to the pool: the source, the open target folder and the target's name in
    // it. The folder stays open as long as a copy into it waits or runs.
    struct TCopy {
        QString Source;
        std::shared_ptr<const TTargetFolder> Folder;
        QString Name;
        // The run's decision found no target.
        bool TargetSeenMissing = false;
        // Where the previous copy is kept; none when it is not.
        std::optional<TKeptVersionPlace> KeepReplaced;
        // Whether the copy keeps its source's owner, attributes and ACLs.
        TOwnership Ownership = TOwnership::Keep;

        bool IsDone() const { return m_done.load(std::memory_order_acquire); }
        // Valid once IsDone.
        const TKernelCopyResult &Result() const { return m_result; }

    private:
        friend class TCopyPool;
        TKernelCopyResult m_result;
        std::atomic<bool> m_done{false};
    };

    // `workers` threads (at least one).
    explicit TCopyPool(int workers);
    // Abandons what is left and waits for the workers.
    ~TCopyPool();
    TCopyPool(const TCopyPool &) = delete;
    TCopyPool &operator=(const TCopyPool &) = delete;

    // Queues the copy of `source` to `name` in `folder`, keeping the previous copy at
    // `keepReplaced` when given.
    std::shared_ptr<TCopy> Start(const QString &source, std::shared_ptr<const TTargetFolder> folder,
                                 const QString &name, bool targetSeenMissing = false,
                                 const TKeptVersionPlace *keepReplaced = nullptr,
                                 TOwnership ownership = TOwnership::Keep);
    // Returns when `copy` is done or after `timeoutMs`, whichever comes first.
    void WaitFor(const TCopy &copy, int timeoutMs);
    // Every copy not yet done ends as soon as it can: those under way with ECANCELED, those not
    // begun without touching the target. Both keep the previous copy.
    void Abandon();

private:
    void work();
    // False when the copy was abandoned while the pause held it.
    bool holdWhilePaused() const;

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<TCopy>> m_queue;
    std::atomic<int> m_abandoned{0};
    bool m_closing = false;
};
