/*
 * Runs file copies on worker threads, which take them from one queue in the order they were
 * started. A copy goes from Start through the queue to work, which stores the result and then sets
 * the done flag that WaitFor waits on. One mutex guards the queue and the closing flag, while the
 * abandon flag is atomic. Nothing resets that flag, so a copy started after Abandon ends with
 * ECANCELED.
 */
#include "CopyPool.h"

#include "core/runloop/RunFlags.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace
{
// How often a paused worker looks again: well inside the 10 ms a pause or stop may take.
constexpr std::chrono::milliseconds kPauseLook{2};
} // namespace

TCopyPool::TCopyPool(int workers)
{
    // With 0 or a negative count one worker still starts; without it no queued copy would ever
    // finish.
    for (int i = 0; i < std::max(workers, 1); ++i)
        m_workers.emplace_back([this] { work(); });
}

TCopyPool::~TCopyPool()
{
    // Must come before the join: it frees workers held by a pause and lets them drain the queue
    // quickly.
    Abandon();
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

std::shared_ptr<TCopyPool::TCopy> TCopyPool::Start(const QString &source,
                                                   std::shared_ptr<const TTargetFolder> folder,
                                                   const QString &name, bool targetSeenMissing,
                                                   const TKeptVersionPlace *keepReplaced,
                                                   TOwnership ownership)
{
    auto copy = std::make_shared<TCopy>();
    copy->Source = source;
    copy->Folder = std::move(folder);
    copy->Name = name;
    copy->TargetSeenMissing = targetSeenMissing;
    if (keepReplaced)
        copy->KeepReplaced = *keepReplaced;
    copy->Ownership = ownership;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(copy);
    }
    m_queued.notify_one();
    return copy;
}

void TCopyPool::WaitFor(const TCopy &copy, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&copy] { return copy.IsDone(); });
}

void TCopyPool::Abandon()
{
    m_abandoned.store(1, std::memory_order_relaxed);
}

bool TCopyPool::holdWhilePaused() const
{
    while (PauseFlag.load(std::memory_order_relaxed) != RunFlagOff) {
        if (m_abandoned.load(std::memory_order_relaxed) != 0)
            return false;
        std::this_thread::sleep_for(kPauseLook);
    }
    return m_abandoned.load(std::memory_order_relaxed) == 0;
}

void TCopyPool::work()
{
    for (;;) {
        std::shared_ptr<TCopy> copy;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            // Closing alone does not end a worker; the queue is emptied first, so every queued
            // copy gets a result.
            if (m_queue.empty())
                return;
            copy = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!holdWhilePaused()) {
            copy->m_result = {.Error = ECANCELED};
        } else {
            copy->m_result = CopyFileReplacing(
                copy->Source, *copy->Folder, copy->Name, m_abandoned,
                [this](qint64, qint64) { (void)holdWhilePaused(); }, copy->TargetSeenMissing,
                copy->KeepReplaced ? &*copy->KeepReplaced : nullptr, copy->Ownership);
        }
        {
            // Under the lock, so that a waiter cannot miss the notification.
            const std::lock_guard lock(m_mutex);
            // The release store pairs with the acquire in IsDone, so whoever sees true may read
            // m_result without the lock.
            copy->m_done.store(true, std::memory_order_release);
        }
        // Waiters for different copies share this condition, so waking just one could wake the
        // wrong one.
        m_finished.notify_all();
    }
}
