/*
 * Hands folder reads to worker threads and gives the results back in whatever order the walk asks
 * for them. Request files a job under its folder name and queues it, work reads it without holding
 * the lock, and Take either collects that result or reads the folder itself. One mutex guards the
 * queue, the job table and each job's state.
 */
#include "FolderReadAhead.h"

#include <algorithm>

TFolderReadAhead::TFolderReadAhead(TReader reader, int threads)
    : m_reader(std::move(reader)), m_threads(std::max(threads, 0))
{
}

TFolderReadAhead::~TFolderReadAhead()
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_closing = true;
        m_queue.clear();
    }
    m_cancelled = true;
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void TFolderReadAhead::Request(const QString &folder)
{
    if (m_threads == 0)
        return;
    {
        std::lock_guard<std::mutex> locked(m_lock);
        // A folder already pending is not queued twice; once Take has removed it, it can be
        // requested again.
        if (m_jobs.contains(folder))
            return;
        auto job = std::make_shared<TJob>();
        job->Folder = folder;
        m_jobs.insert(folder, job);
        m_queue.push_back(std::move(job));
        // Threads start with the first folder that needs them: a walk of one folder has none.
        if (int(m_workers.size()) < m_threads && m_workers.size() < m_queue.size())
            m_workers.emplace_back([this] { work(); });
    }
    m_queued.notify_one();
}

TFolderSnapshot TFolderReadAhead::Take(const QString &folder)
{
    std::unique_lock<std::mutex> locked(m_lock);
    const std::shared_ptr<TJob> job = m_jobs.take(folder);
    if (job && job->Started) {
        // The wake-up may be for another folder's job, so this job's own flag decides.
        m_done.wait(locked, [&] { return job->Done; });
        return std::move(job->Result);
    }
    // Taken off the queue so that no worker reads the folder a second time.
    if (job)
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), job));
    locked.unlock();
    return m_reader(folder, m_neverCancelled);
}

void TFolderReadAhead::work()
{
    std::unique_lock<std::mutex> locked(m_lock);
    for (;;) {
        m_queued.wait(locked, [this] { return m_closing || !m_queue.empty(); });
        if (m_closing)
            return;
        const std::shared_ptr<TJob> job = std::move(m_queue.front());
        m_queue.pop_front();
        job->Started = true;
        // Released while reading, so that Request, Take and the other workers can go on meanwhile.
        locked.unlock();
        TFolderSnapshot result = m_reader(job->Folder, m_cancelled);
        locked.lock();
        job->Result = std::move(result);
        job->Done = true;
        m_done.notify_all();
    }
}
