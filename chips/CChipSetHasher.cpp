/*
 * Computes SHA-256 digests of a series of file ranges, and of all of them joined, while a copy of
 * the same bytes goes on. The copy reports its progress through SetWritten, and the readers wait
 * on m_changed until the bytes they want are covered. ReadPieces fills ring buffers that HashWhole
 * empties in order, while the HashChips threads claim chip indexes and read the ranges for
 * themselves. Start comes first; Wait joins the threads before it looks at their results.
 */
#include "chips/CChipSetHasher.h"

#include "framework/core/CSequentialReader.h"
#include "framework/core/CSha256.h"
#include "framework/core/InterruptSignal.h"
#include "res/Resource.h"

#include <algorithm>

namespace {
// One buffer of the ring or of a pool thread: large reads keep the hashing ahead of the copy.
constexpr UINT HASH_READ_SIZE = 1u << 20;
// The readers are woken once per this many bytes copied, not after every block.
constexpr int WAKE_SHIFT = 20;
// Threads for the chips' digests: each is about as fast as the whole file's one, so a few keep
// them off the critical path without crowding out the copy.
constexpr unsigned MOST_CHIP_THREADS = 4;

WORKERFAILURE ReadFailure(const CFileException& e)
{
    return WORKERFAILURE::File(e, FileAction::read);
}

WORKERFAILURE Message(UINT nID, const CString& strInsert = CString())
{
    return strInsert.IsEmpty() ? WORKERFAILURE::Message(nID) : WORKERFAILURE::Message(nID, {strInsert});
}
}

CChipSetHasher::CChipSetHasher(std::vector<HASHPIECE> vecPieces, BOOL bPerChip)
    : m_vecPieces(std::move(vecPieces)), m_bPerChip(bPerChip)
{
    // Sizes 10, 10 and 4 give starts 0, 10 and 20 and a total of 24.
    for (const HASHPIECE& piece : m_vecPieces) {
        m_vecStarts.push_back(m_nTotal);
        m_nTotal += piece.nSize;
    }
    m_digests.chips.resize(m_vecPieces.size());
    m_vecRead.resize(m_vecPieces.size());
    m_vecReadKnown.resize(m_vecPieces.size(), FALSE);
}

CChipSetHasher::~CChipSetHasher()
{
    // A thread may be waiting for a SetWritten that will not come, so Stop must precede the joins
    // or they could block for good.
    Stop();
    if (m_threadRead.joinable()) m_threadRead.join();
    if (m_threadWhole.joinable()) m_threadWhole.join();
    for (std::thread& t : m_pool)
        if (t.joinable()) t.join();
}

BOOL CChipSetHasher::Start()
{
    try {
        for (SLOT& slot : m_ring) slot.bytes.resize(HASH_READ_SIZE);
        Launch(m_threadRead, &CChipSetHasher::ReadPieces);
        Launch(m_threadWhole, &CChipSetHasher::HashWhole);
        if (m_bPerChip) {
            const unsigned nCpus = std::max(1u, std::thread::hardware_concurrency());
            // Half the CPUs, from 1 to 4, and no more than there are pieces: 10 chips get 4
            // threads on 8 CPUs and 1 on 2 CPUs.
            const size_t nThreads = std::min<size_t>({m_vecPieces.size(), MOST_CHIP_THREADS, std::max(1u, nCpus / 2)});
            m_pool.reserve(nThreads);
            for (size_t i = 0; i < nThreads; ++i) Launch(m_pool.emplace_back(), &CChipSetHasher::HashChips);
        }
    } catch (...) {
        Stop();
        return FALSE;
    }
    return TRUE;
}

void CChipSetHasher::Launch(std::thread& t, void (CChipSetHasher::*body)())
{
    {
        // Counted before the thread exists: a quick body could otherwise subtract first and wrap
        // the unsigned count, or WaitForEnd could find 0 too early.
        std::lock_guard guard(m_lock);
        ++m_nLive;
    }
    try {
        t = std::thread([this, body] {
            (this->*body)();
            {
                std::lock_guard guard(m_lock);
                --m_nLive;
            }
            m_changed.notify_all();
        });
    } catch (...) {
        std::lock_guard guard(m_lock);
        --m_nLive;
        throw;
    }
}

ULONGLONG CChipSetHasher::GetHashed() const
{
    const ULONGLONG nWhole = m_nHashed.load();
    return m_bPerChip ? std::min(nWhole, m_nChipsHashed.load()) : nWhole;
}

BOOL CChipSetHasher::WaitForEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [this] { return m_nLive == 0; });
}

void CChipSetHasher::SetWritten(ULONGLONG nBytes)
{
    nBytes = std::min(nBytes, m_nTotal);
    ULONGLONG nBefore;
    {
        std::lock_guard guard(m_lock);
        nBefore = m_nWritten;
        m_nWritten = std::max(m_nWritten, nBytes);
    }
    // With a shift of 20, going from 900,000 to 1,100,000 bytes crosses 1,048,576 and wakes the
    // readers; going on to 1,200,000 does not. Reaching the total always wakes them, or a tail
    // under 1 MiB could stay unread.
    if ((nBefore >> WAKE_SHIFT) != (nBytes >> WAKE_SHIFT) || nBytes == m_nTotal) m_changed.notify_all();
}

void CChipSetHasher::Stop()
{
    {
        // Set under the lock so that a thread between testing its condition and falling asleep
        // cannot miss the notice.
        std::lock_guard guard(m_lock);
        m_bStop = TRUE;
    }
    m_changed.notify_all();
}

BOOL CChipSetHasher::Wait(CHIPDIGESTS& digests, WORKERFAILURE& failure)
{
    if (m_threadRead.joinable()) m_threadRead.join();
    if (m_threadWhole.joinable()) m_threadWhole.join();
    for (std::thread& t : m_pool)
        if (t.joinable()) t.join();
    // A read failure is reported ahead of a digest failure, and a stop only when no thread
    // recorded anything; a stop fails the call even if every digest was finished.
    failure = m_readFailure;
    for (const WORKERFAILURE* p : {&m_wholeFailure, &m_chipFailure})
        if (failure.IsEmpty()) failure = *p;
    // Stop may come from another thread while this one waits.
    BOOL bStopped;
    {
        std::lock_guard guard(m_lock);
        bStopped = m_bStop;
    }
    if (failure.IsEmpty() && bStopped) failure = Message(IDP_CHECKSUMS_NOT_FINISHED);
    // Every chip has its digest unless a thread of the pool never got to start.
    if (failure.IsEmpty() && m_bPerChip && std::any_of(m_digests.chips.begin(), m_digests.chips.end(),
                                                           [](const std::string& s) { return s.empty(); }))
        failure = Message(IDP_CHECKSUMS_NOT_FINISHED);
    if (!failure.IsEmpty()) return FALSE;
    digests = m_digests;
    return TRUE;
}

// The whole file's reader: every piece in order, as far as the copy has done, into the ring's
// free buffers. A failure is kept and ends the reading; the hashing thread then stops too.
void CChipSetHasher::ReadPieces()
{
    auto fail = [this](const WORKERFAILURE& failure) {
        {
            // The failure and the end are set together, so HashWhole cannot find the end without
            // the failure behind it.
            std::lock_guard guard(m_lock);
            m_readFailure = failure;
            m_bReadEnd = TRUE;
        }
        m_changed.notify_all();
    };
    try {
        ULONGLONG nSetPos = 0;
        for (const HASHPIECE& piece : m_vecPieces) {
            CSequentialReader reader;
            CFileException e;
            BOOL bOpen = FALSE;
            // An empty piece skips this loop: its file is never opened and no identity is kept for
            // it.
            for (ULONGLONG nPiecePos = 0; nPiecePos < piece.nSize;) {
                ULONGLONG nWritten;
                SLOT* pSlot;
                {
                    std::unique_lock guard(m_lock);
                    m_changed.wait(guard, [&] {
                        // With 7 filled and 3 taken, all 4 slots are in use and the reader waits;
                        // when taken reaches 4, slot 7 % 4 = 3 is free again.
                        return m_bStop || (m_nWritten > nSetPos && m_nFilled - m_nTaken < RING_SLOTS);
                    });
                    if (m_bStop) return;
                    nWritten = m_nWritten;
                    pSlot = &m_ring[m_nFilled % RING_SLOTS];
                }
                // Ctrl-C ends the hashing too, once the copy is over.
                if (AfxInterruptArrived()) return fail(Message(IDP_CHECKSUMS_NOT_FINISHED));
                if (!bOpen) {
                    if (!(bOpen = reader.Open(piece.strPath, &e) && reader.Seek(piece.nOffset, &e))) return fail(ReadFailure(e));
                    if (!NoteRead(size_t(&piece - m_vecPieces.data()), reader))
                        return fail(Message(IDP_CHANGED_WHILE_HASHED, piece.strPath));
                }
                // At least 1, since the wait ended with m_nWritten past nSetPos, so each pass
                // advances.
                const UINT nWant = UINT(std::min<ULONGLONG>({HASH_READ_SIZE, nWritten - nSetPos, piece.nSize - nPiecePos}));
                // The slot is the reader's alone until m_nFilled counts it.
                const UINT nRead = reader.Read(pSlot->bytes.data(), nWant, &e);
                if (nRead == CSequentialReader::readFailed) return fail(ReadFailure(e));
                if (nRead < nWant) return fail(Message(IDP_CHIP_ENDED_EARLY, piece.strPath));
                pSlot->nCount = nRead;
                {
                    std::lock_guard guard(m_lock);
                    ++m_nFilled;
                }
                m_changed.notify_all();
                nPiecePos += nRead;
                nSetPos += nRead;
            }
            // This second look, after the last byte, catches a file that changed while it was
            // being read.
            if (bOpen && !NoteRead(size_t(&piece - m_vecPieces.data()), reader))
                return fail(Message(IDP_CHANGED_WHILE_HASHED, piece.strPath));
        }
        {
            std::lock_guard guard(m_lock);
            m_bReadEnd = TRUE;
        }
        m_changed.notify_all();
    } catch (...) {
        fail(Message(IDP_CHECKSUMS_UNEXPECTED_ERROR));
    }
}

// The whole file's digest: every filled buffer in order. It counts only when the reader got to
// the end.
void CChipSetHasher::HashWhole()
{
    try {
        CSha256 sha;
        for (;;) {
            const SLOT* pSlot;
            {
                std::unique_lock guard(m_lock);
                m_changed.wait(guard, [&] { return m_bStop || m_nTaken < m_nFilled || m_bReadEnd; });
                if (m_bStop) return;
                // Filled buffers are emptied before the end counts, so the last ones are not lost.
                if (m_nTaken == m_nFilled) break;
                pSlot = &m_ring[m_nTaken % RING_SLOTS];
            }
            if (!sha.Update(pSlot->bytes.data(), pSlot->nCount)) {
                m_wholeFailure = Message(IDP_CHECKSUM_LIBRARY_FAILED);
                return;
            }
            m_nHashed.fetch_add(pSlot->nCount);
            {
                // Only after Update: counting the slot as taken hands it back to the reader, which
                // may overwrite it.
                std::lock_guard guard(m_lock);
                ++m_nTaken;
            }
            m_changed.notify_all();
        }
        {
            std::lock_guard guard(m_lock);
            if (!m_readFailure.IsEmpty()) return;
        }
        if ((m_digests.whole = sha.Finish()).empty()) m_wholeFailure = Message(IDP_CHECKSUM_LIBRARY_FAILED);
    } catch (...) {
        m_wholeFailure = Message(IDP_CHECKSUMS_UNEXPECTED_ERROR);
    }
}

// Each reader calls this after opening a piece and again after its last read. The first call
// stores the identity; later ones compare with it and leave it as it is, so both readers are held
// to one state of the file. An identity that cannot be had counts as a change.
BOOL CChipSetHasher::NoteRead(size_t nPiece, const CSequentialReader& reader)
{
    FILEIDENTITY identity;
    if (!reader.GetIdentity(identity)) return FALSE;
    std::lock_guard guard(m_lock);
    if (!m_vecReadKnown[nPiece]) {
        m_vecRead[nPiece] = identity;
        m_vecReadKnown[nPiece] = TRUE;
        return TRUE;
    }
    return m_vecRead[nPiece].IsUnchanged(identity);
}

// Takes no lock, so call it only when Wait has joined the threads that write these vectors.
BOOL CChipSetHasher::GetReadIdentity(size_t nPiece, FILEIDENTITY& identity) const
{
    if (nPiece >= m_vecRead.size() || !m_vecReadKnown[nPiece]) return FALSE;
    identity = m_vecRead[nPiece];
    return TRUE;
}

void CChipSetHasher::FailChip(const WORKERFAILURE& failure)
{
    {
        std::lock_guard guard(m_lock);
        if (m_chipFailure.IsEmpty()) m_chipFailure = failure;
        m_bChipFailed = TRUE;
    }
    m_changed.notify_all();
}

void CChipSetHasher::HashChips()
{
    try {
        std::vector<BYTE> buffer(HASH_READ_SIZE);
        // fetch_add gives each index to one thread. A thread that finds no chip left has still
        // drawn an index: 5 chips and 4 threads bring the counter to 9.
        for (size_t i = m_nNextChip.fetch_add(1); i < m_vecPieces.size(); i = m_nNextChip.fetch_add(1))
            if (!HashChip(i, buffer)) return;
    } catch (...) {
        FailChip(Message(IDP_CHECKSUMS_UNEXPECTED_ERROR));
    }
}

// One chip's digest into m_digests.chips[nPiece], read as far as the copy has done. FALSE when it
// failed, or when a stop or another chip's failure came first.
BOOL CChipSetHasher::HashChip(size_t nPiece, std::vector<BYTE>& buffer)
{
    const HASHPIECE& piece = m_vecPieces[nPiece];
    const ULONGLONG nStart = m_vecStarts[nPiece];
    CSha256 sha;
    CSequentialReader reader;
    CFileException e;
    BOOL bOpen = FALSE;
    for (ULONGLONG nPiecePos = 0; nPiecePos < piece.nSize;) {
        ULONGLONG nWritten;
        {
            std::unique_lock guard(m_lock);
            // nStart + nPiecePos is the next byte's place in the whole set, the scale m_nWritten
            // counts in, so a chip claimed early waits until the copy reaches it.
            m_changed.wait(guard, [&] { return m_bStop || m_bChipFailed || m_nWritten > nStart + nPiecePos; });
            if (m_bStop || m_bChipFailed) return FALSE;
            nWritten = m_nWritten;
        }
        if (AfxInterruptArrived()) {
            FailChip(Message(IDP_CHECKSUMS_NOT_FINISHED));
            return FALSE;
        }
        if (!bOpen && !(bOpen = reader.Open(piece.strPath, &e) && reader.Seek(piece.nOffset, &e))) {
            FailChip(ReadFailure(e));
            return FALSE;
        }
        if (nPiecePos == 0 && !NoteRead(nPiece, reader)) {
            FailChip(Message(IDP_CHANGED_WHILE_HASHED, piece.strPath));
            return FALSE;
        }
        // For a 5 MiB chip starting at 10 MiB, read to 2 MiB with 12.5 MiB written, this is 0.5
        // MiB. The wait above keeps the subtraction from going below zero.
        const UINT nWant = UINT(std::min<ULONGLONG>({HASH_READ_SIZE, nWritten - nStart - nPiecePos, piece.nSize - nPiecePos}));
        const UINT nRead = reader.Read(buffer.data(), nWant, &e);
        if (nRead == CSequentialReader::readFailed) {
            FailChip(ReadFailure(e));
            return FALSE;
        }
        if (nRead < nWant) {
            FailChip(Message(IDP_CHIP_ENDED_EARLY, piece.strPath));
            return FALSE;
        }
        if (!sha.Update(buffer.data(), nRead)) {
            FailChip(Message(IDP_CHECKSUM_LIBRARY_FAILED));
            return FALSE;
        }
        m_nChipsHashed.fetch_add(nRead);
        nPiecePos += nRead;
    }
    if (bOpen && !NoteRead(nPiece, reader)) {
        FailChip(Message(IDP_CHANGED_WHILE_HASHED, piece.strPath));
        return FALSE;
    }
    // A chip of no bytes gets here too and receives the digest of empty input, so Wait does not
    // take it for one left undone.
    std::string digest = sha.Finish();
    if (digest.empty()) {
        FailChip(Message(IDP_CHECKSUM_LIBRARY_FAILED));
        return FALSE;
    }
    // No lock needed: one thread owns this index, the vector keeps the size the constructor gave
    // it, and Wait reads it after the joins.
    m_digests.chips[nPiece] = std::move(digest);
    return TRUE;
}
