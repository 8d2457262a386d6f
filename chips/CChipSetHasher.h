#pragma once
// The SHA-256 of every chip of a set and of all its chips in order (the whole file), computed on
// threads of their own, never reading further than the copy reports done. Each piece of the set
// is read where it lies (a range of the source while a split runs, the chip files when a set is
// checked). The whole file's digest, which cannot be split, has a reader and a hashing thread of
// its own joined by a ring of buffers, so that it runs at the speed of the digest alone; the
// chips' digests are shared out over a small pool, each thread taking the next chip and reading it
// itself (from the page cache, mostly, where the whole file's reader has been or soon will be).
// The copy never waits for any of them.

#include "chips/CFailureNote.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/CString.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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
    // Ends the threads at their next step; Wait then fails. Any thread, also while another waits.
    void Stop();
    // Waits for the threads. FALSE, with what failed (naming the file), when a read failed, a
    // piece was shorter than it should be, or Stop or Ctrl-C came first.
    BOOL Wait(CHIPDIGESTS& digests, WORKERFAILURE& failure);

    // The file piece nPiece was read from, as it was from the first read of it to the last (both
    // readers agreeing): FALSE when nothing of it was read. After Wait.
    BOOL GetReadIdentity(size_t nPiece, FILEIDENTITY& identity) const;

    size_t GetPieceCount() const { return m_vecPieces.size(); }
    ULONGLONG GetTotal() const { return m_nTotal; }
    // Bytes hashed so far, by the slower of the whole file's digest and the chips' (all threads
    // together): GetTotal only once both have every byte. Any thread; a few atomic loads.
    ULONGLONG GetHashed() const;
    // Waits up to timeout for every thread that Start began to end, its digest made or failed:
    // TRUE once they have (at once when none was started); Wait then only collects.
    BOOL WaitForEnd(std::chrono::milliseconds timeout);

private:
    static constexpr size_t RING_SLOTS = 4;
    struct SLOT {
        std::vector<BYTE> bytes;
        size_t nPiece = 0;  // the piece these bytes belong to
        UINT nCount = 0;
    };

    void ReadPieces();
    void HashWhole();
    // A thread of the pool: chips by their index until none is left or a chip failed.
    void HashChips();
    BOOL HashChip(size_t nPiece, std::vector<BYTE>& buffer);
    void FailChip(const WORKERFAILURE& failure);
    // Records who piece nPiece's file is, as reader has it open; FALSE when it is not the file,
    // or no longer holds what, the piece's other reads found.
    BOOL NoteRead(size_t nPiece, const CSequentialReader& reader);
    // Starts t on body, counted among the live threads until body returns.
    void Launch(std::thread& t, void (CChipSetHasher::*body)());

    std::vector<HASHPIECE> m_vecPieces;
    std::vector<ULONGLONG> m_vecStarts;  // where each piece starts in the set
    BOOL m_bPerChip;
    ULONGLONG m_nTotal = 0;
    std::atomic<ULONGLONG> m_nHashed{0};       // by the whole file's digest
    std::atomic<ULONGLONG> m_nChipsHashed{0};  // by the pool, all chips together
    std::atomic<size_t> m_nNextChip{0};

    // The ring and its counters, under m_lock; m_changed tells every waiting thread.
    std::mutex m_lock;
    std::condition_variable m_changed;
    ULONGLONG m_nWritten = 0;    // bytes of the set the copy has done
    BOOL m_bStop = FALSE;
    BOOL m_bReadEnd = FALSE;     // the reader has put in its last buffer, or failed
    BOOL m_bChipFailed = FALSE;  // a thread of the pool failed; the others stop
    ULONGLONG m_nFilled = 0;     // buffers the reader has filled
    ULONGLONG m_nTaken = 0;      // buffers the whole file's digest has taken
    UINT m_nLive = 0;            // threads started whose body has not returned
    SLOT m_ring[RING_SLOTS];
    std::vector<FILEIDENTITY> m_vecRead;  // per piece, when m_vecReadKnown says so
    std::vector<BYTE> m_vecReadKnown;

    std::thread m_threadRead;
    std::thread m_threadWhole;
    std::vector<std::thread> m_pool;
    CHIPDIGESTS m_digests;
    WORKERFAILURE m_readFailure;
    WORKERFAILURE m_wholeFailure;
    WORKERFAILURE m_chipFailure;  // the first failure in the pool, under m_lock
};
