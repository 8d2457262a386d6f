#pragma once
// Puts finished files on the disk (fsync) on a thread of its own, in the order they were
// handed over, so that a writer can go on with the next file while the last one is written back.
// The writer learns how many of its files are on the disk and gives each its name only then. A
// flush under way is never waited for by Abandon: the thread ends it on its own, holding only a
// duplicate of the file's handle, and touches nothing else.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <functional>
#include <memory>

struct FLUSHQUEUE;

class CFileFlusher {
public:
    CFileFlusher() = default;
    // Abandons what is left.
    ~CFileFlusher();
    CFileFlusher(const CFileFlusher&) = delete;
    CFileFlusher& operator=(const CFileFlusher&) = delete;

    // Starts the thread; FALSE when it could not be started (the caller then flushes in line).
    BOOL Start();
    BOOL IsStarted() const { return m_pQueue != nullptr; }
    // Queues the data of the open file hFile; strPath names it in a failure. The handle is
    // duplicated, the caller keeps its own. FALSE, with the reason in *pError, when it could not
    // be queued.
    BOOL Add(int hFile, const CString& strPath, CFileException* pError = nullptr);
    // How many of the files handed over are on the disk: always the first ones, in order. Stops
    // growing at the first failure.
    size_t GetDurable() const;
    // The first flush that failed, if any: FALSE with the file and the reason in *pError.
    BOOL IsSound(CFileException* pError = nullptr) const;
    // Waits until every file handed over is on the disk, calling isStopped every few milliseconds;
    // FALSE at once when a flush failed (see IsSound) or when isStopped returned TRUE.
    BOOL WaitAll(const std::function<BOOL()>& isStopped);
    // Lets the thread go: files not yet flushed are dropped, a flush under way ends on its own.
    void Abandon();

private:
    std::shared_ptr<FLUSHQUEUE> m_pQueue;
};
