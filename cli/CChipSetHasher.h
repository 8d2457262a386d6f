#pragma once
// The SHA-256 of every chip of a set and of all its chips in order (the whole file), computed on
// threads of their own: one makes the chips' own digests, one the whole file's. Each piece of the
// set is read where it lies (a range of the source while a split runs, the chip files when a
// set is checked), never further than the copy reports done, so the hashing takes its bytes
// from the page cache behind the copy and the copy never waits for it.

#include "framework/core/CString.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// One chip's bytes: nSize bytes of the file strPath from offset nOffset.
struct HASHPIECE {
    CString strPath;
    ULONGLONG nOffset;
    ULONGLONG nSize;
};

struct CHIPDIGESTS {
    std::vector<std::string> chips;  // lower-case hex, one per chip
    std::string whole;               // of all chips in order
};

class CChipSetHasher {
public:
    // Chip i (from 0) is vecPieces[i]. With bPerChip FALSE only the whole file's digest is made.
    explicit CChipSetHasher(std::vector<HASHPIECE> vecPieces, BOOL bPerChip = TRUE);
    ~CChipSetHasher();
    CChipSetHasher(const CChipSetHasher&) = delete;
    CChipSetHasher& operator=(const CChipSetHasher&) = delete;

    // FALSE when a thread could not be started.
    BOOL Start();
    // The first nBytes of the set, all chips in order, are copied and may be read. Any thread;
    // never blocks, so the copy's own thread may call it after every block.
    void SetWritten(ULONGLONG nBytes);
    // Ends both threads at their next read; Wait then fails.
    void Stop();
    // Waits for both threads. FALSE, with a text that names the file and the reason, when a read
    // failed, a piece was shorter than it should be, or Stop or Ctrl-C came first.
    BOOL Wait(CHIPDIGESTS& digests, CString& strFailure);

    ULONGLONG GetTotal() const { return m_nTotal; }
    // Bytes the whole-file digest has taken in so far.
    ULONGLONG GetHashed() const { return m_nHashed.load(); }

private:
    void HashLane(BOOL bPerChip);

    std::vector<HASHPIECE> m_vecPieces;
    BOOL m_bPerChip;
    ULONGLONG m_nTotal = 0;
    std::atomic<ULONGLONG> m_nWritten{0};
    std::atomic<bool> m_bStop{false};
    std::atomic<ULONGLONG> m_nHashed{0};
    std::thread m_threadChips;
    std::thread m_threadWhole;
    CHIPDIGESTS m_digests;
    CString m_strChipsFailure;
    CString m_strWholeFailure;
};
