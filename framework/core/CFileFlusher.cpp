#include "framework/core/CFileFlusher.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// What the writer and the thread share; the thread keeps it alive after an Abandon.
struct FLUSHQUEUE {
    struct ITEM {
        int fd;
        CString strPath;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<ITEM> items;  // handed over, not yet flushed
    size_t nAdded = 0;
    size_t nDurable = 0;
    BOOL bFailed = FALSE;
    CFileException failure;
    BOOL bAbandoned = FALSE;
};

namespace {
// The thread: each queued file in turn until abandoned; after a failure the files are only
// closed. Closes every handle it was given.
void FlushQueued(const std::shared_ptr<FLUSHQUEUE>& q)
{
    std::unique_lock guard(q->lock);
    for (;;) {
        q->changed.wait(guard, [&] { return q->bAbandoned || !q->items.empty(); });
        if (q->bAbandoned) break;
        const FLUSHQUEUE::ITEM item = q->items.front();
        const BOOL bFlush = !q->bFailed;
        guard.unlock();
        int r = 0;
        // fsync rather than fdatasync: for a new file both write the same (its data, size and
        // blocks), and a thread of its own is then told apart by its calls.
        if (bFlush) {
            do r = ::fsync(item.fd);
            while (r != 0 && errno == EINTR);
        }
        const int nErrno = r == 0 ? 0 : errno;
        ::close(item.fd);
        guard.lock();
        q->items.pop_front();
        if (nErrno != 0) {
            q->bFailed = TRUE;
            CFileException::SetOsError(&q->failure, nErrno, item.strPath);
        } else if (bFlush) {
            ++q->nDurable;
        }
        q->changed.notify_all();
    }
    for (const FLUSHQUEUE::ITEM& item : q->items) ::close(item.fd);
    q->items.clear();
}
}

CFileFlusher::~CFileFlusher()
{
    Abandon();
}

BOOL CFileFlusher::Start()
{
    if (m_pQueue) return TRUE;
    try {
        auto q = std::make_shared<FLUSHQUEUE>();
        std::thread(FlushQueued, q).detach();
        m_pQueue = std::move(q);
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL CFileFlusher::Add(int hFile, const CString& strPath, CFileException* pError)
{
    if (!m_pQueue) {
        CFileException::SetOsError(pError, EINVAL, strPath);
        return FALSE;
    }
    const int fd = ::fcntl(hFile, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        CFileException::SetOsError(pError, errno, strPath);
        return FALSE;
    }
    try {
        std::lock_guard guard(m_pQueue->lock);
        m_pQueue->items.push_back({fd, strPath});
        ++m_pQueue->nAdded;
    } catch (...) {
        ::close(fd);
        CFileException::SetOsError(pError, ENOMEM, strPath);
        return FALSE;
    }
    m_pQueue->changed.notify_all();
    return TRUE;
}

size_t CFileFlusher::GetDurable() const
{
    if (!m_pQueue) return 0;
    std::lock_guard guard(m_pQueue->lock);
    return m_pQueue->nDurable;
}

BOOL CFileFlusher::IsSound(CFileException* pError) const
{
    if (!m_pQueue) return TRUE;
    std::lock_guard guard(m_pQueue->lock);
    if (m_pQueue->bFailed && pError) *pError = m_pQueue->failure;
    return !m_pQueue->bFailed;
}

BOOL CFileFlusher::WaitAll(const std::function<BOOL()>& isStopped)
{
    if (!m_pQueue) return TRUE;
    std::unique_lock guard(m_pQueue->lock);
    for (;;) {
        if (m_pQueue->bFailed) return FALSE;
        if (m_pQueue->nDurable == m_pQueue->nAdded) return TRUE;
        guard.unlock();
        if (isStopped()) return FALSE;
        guard.lock();
        // A flush can take seconds on a slow disk; a stop must be seen within the cancel budget.
        m_pQueue->changed.wait_for(guard, std::chrono::milliseconds(5));
    }
}

void CFileFlusher::Abandon()
{
    if (!m_pQueue) return;
    {
        std::lock_guard guard(m_pQueue->lock);
        m_pQueue->bAbandoned = TRUE;
    }
    m_pQueue->changed.notify_all();
    m_pQueue.reset();
}
