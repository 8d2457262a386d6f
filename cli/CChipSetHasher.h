#pragma once
// The SHA-256 of every chip of a set and of all its chips in order (the whole file), computed on
// threads of their own: one follows the chips for their own digests, one for the whole file's.
// The bytes are read back from the chip files as far as the copy reports them written, so the
// digests are of what is on disk, and the copy never waits for the hashing.

#include "framework/core/CString.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct CHIPDIGESTS {
    std::vector<std::string> chips;  // lower-case hex, one per chip
    std::string whole;               // of all chips in order
};

class CChipSetHasher {
public:
    // Chip i (from 0) is vecPaths[i] and is to hold vecSizes[i] bytes. With bPerChip FALSE only
    // the whole file's digest is made.
    CChipSetHasher(std::vector<CString> vecPaths, std::vector<ULONGLONG> vecSizes, BOOL bPerChip = TRUE);
    ~CChipSetHasher();
    CChipSetHasher(const CChipSetHasher&) = delete;
    CChipSetHasher& operator=(const CChipSetHasher&) = delete;

    // FALSE when a thread could not be started.
    BOOL Start();
    // The first nBytes of the set, all chips in order, are written and may be read. Any thread;
    // never blocks, so the copy's own thread may call it after every block.
    void SetWritten(ULONGLONG nBytes);
    // Ends both threads at their next read; Wait then fails.
    void Stop();
    // Waits for both threads. FALSE, with a text that names the file and the reason, when a read
    // failed, a chip was shorter than it should be, or Stop or Ctrl-C came first.
    BOOL Wait(CHIPDIGESTS& digests, CString& strFailure);

    ULONGLONG GetTotal() const { return m_nTotal; }
    // Bytes the whole-file digest has taken in so far.
    ULONGLONG GetHashed() const { return m_nHashed.load(); }

private:
    void HashLane(BOOL bPerChip);

    std::vector<CString> m_vecPaths;
    std::vector<ULONGLONG> m_vecSizes;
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
