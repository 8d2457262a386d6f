#include "chips/CChipSetHasher.h"

#include "framework/core/CSha256.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/InterruptSignal.h"

#include <algorithm>

namespace {
// One buffer of the ring: large reads keep the hashing ahead of a copy that moves 64 KiB at a time.
constexpr UINT HASH_READ_SIZE = 1u << 20;
// The reader is woken once per this many bytes copied, not after every block.
constexpr int WAKE_SHIFT = 20;
}

CChipSetHasher::CChipSetHasher(std::vector<HASHPIECE> vecPieces, BOOL bPerChip)
    : m_vecPieces(std::move(vecPieces)), m_bPerChip(bPerChip)
{
    for (const HASHPIECE& piece : m_vecPieces) m_nTotal += piece.nSize;
    m_digests.chips.resize(m_vecPieces.size());
}

CChipSetHasher::~CChipSetHasher()
{
    Stop();
    for (std::thread* p : {&m_threadRead, &m_threadChips, &m_threadWhole})
        if (p->joinable()) p->join();
}

BOOL CChipSetHasher::Start()
{
    try {
        for (SLOT& slot : m_ring) slot.bytes.resize(HASH_READ_SIZE);
        m_threadRead = std::thread([this] { ReadPieces(); });
        if (m_bPerChip) m_threadChips = std::thread([this] { HashSlots(TRUE); });
        m_threadWhole = std::thread([this] { HashSlots(FALSE); });
    } catch (...) {
        Stop();
        return FALSE;
    }
    return TRUE;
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
    if ((nBefore >> WAKE_SHIFT) != (nBytes >> WAKE_SHIFT) || nBytes == m_nTotal) m_changed.notify_all();
}

void CChipSetHasher::Stop()
{
    {
        std::lock_guard guard(m_lock);
        m_bStop = TRUE;
    }
    m_changed.notify_all();
}

BOOL CChipSetHasher::Wait(CHIPDIGESTS& digests, CString& strFailure)
{
    for (std::thread* p : {&m_threadRead, &m_threadChips, &m_threadWhole})
        if (p->joinable()) p->join();
    strFailure = m_strReadFailure;
    for (const CString& str : m_strHashFailure)
        if (strFailure.IsEmpty()) strFailure = str;
    if (strFailure.IsEmpty() && m_bStop) strFailure = u"The checksums were not finished.";
    if (!strFailure.IsEmpty()) return FALSE;
    digests = m_digests;
    return TRUE;
}

ULONGLONG CChipSetHasher::SlowestTaken() const
{
    return m_bPerChip ? std::min(m_nTaken[0], m_nTaken[1]) : m_nTaken[1];
}

// The reader: every piece in order, as far as the copy has done, into the ring's free buffers.
// A failure is kept as text and ends the reading; the hashing threads then stop too.
void CChipSetHasher::ReadPieces()
{
    auto fail = [this](const CString& strText) {
        {
            std::lock_guard guard(m_lock);
            m_strReadFailure = strText;
            m_bReadEnd = TRUE;
        }
        m_changed.notify_all();
    };
    try {
        ULONGLONG nSetPos = 0;
        for (size_t i = 0; i < m_vecPieces.size(); ++i) {
            const HASHPIECE& piece = m_vecPieces[i];
            CSequentialReader reader;
            CFileException e;
            BOOL bOpen = FALSE;
            for (ULONGLONG nPiecePos = 0; nPiecePos < piece.nSize;) {
                ULONGLONG nWritten;
                SLOT* pSlot;
                {
                    std::unique_lock guard(m_lock);
                    m_changed.wait(guard, [&] {
                        return m_bStop || (m_nWritten > nSetPos && m_nFilled - SlowestTaken() < RING_SLOTS);
                    });
                    if (m_bStop) return;
                    nWritten = m_nWritten;
                    pSlot = &m_ring[m_nFilled % RING_SLOTS];
                }
                // Ctrl-C ends the hashing too, once the copy is over.
                if (AfxInterruptArrived()) return fail(u"The checksums were not finished.");
                if (!bOpen && !(bOpen = reader.Open(piece.strPath, &e) && reader.Seek(piece.nOffset, &e)))
                    return fail(e.Describe());
                const UINT nWant = UINT(std::min<ULONGLONG>({HASH_READ_SIZE, nWritten - nSetPos, piece.nSize - nPiecePos}));
                // The slot is the reader's alone until m_nFilled counts it.
                const UINT nRead = reader.Read(pSlot->bytes.data(), nWant, &e);
                if (nRead == CSequentialReader::readFailed)
                    return fail(e.Describe());
                if (nRead < nWant) return fail(piece.strPath + u" ended before its last byte.");
                pSlot->nPiece = i;
                pSlot->nCount = nRead;
                {
                    std::lock_guard guard(m_lock);
                    ++m_nFilled;
                }
                m_changed.notify_all();
                nPiecePos += nRead;
                nSetPos += nRead;
            }
        }
        {
            std::lock_guard guard(m_lock);
            m_bReadEnd = TRUE;
        }
        m_changed.notify_all();
    } catch (...) {
        fail(u"The checksums stopped on an unexpected error.");
    }
}

// A hashing thread: every filled buffer in order, into a digest per chip (bPerChip) or one
// digest of them all. Its digests count only when the reader got to the end.
void CChipSetHasher::HashSlots(BOOL bPerChip)
{
    const int nLane = bPerChip ? 0 : 1;
    CString& strFailure = m_strHashFailure[nLane];
    try {
        CSha256 sha;
        size_t nPiece = 0;
        // A chip's digest is done once a later chip's bytes arrive, or at the end.
        auto finishUpTo = [&](size_t nEnd) {
            for (; nPiece < nEnd; ++nPiece) {
                if ((m_digests.chips[nPiece] = sha.Finish()).empty()) return FALSE;
                sha.Reset();
            }
            return TRUE;
        };
        for (;;) {
            const SLOT* pSlot;
            {
                std::unique_lock guard(m_lock);
                m_changed.wait(guard, [&] { return m_bStop || m_nTaken[nLane] < m_nFilled || m_bReadEnd; });
                if (m_bStop) return;
                if (m_nTaken[nLane] == m_nFilled) break;
                pSlot = &m_ring[m_nTaken[nLane] % RING_SLOTS];
            }
            if (bPerChip && !finishUpTo(pSlot->nPiece)) {
                strFailure = u"The checksum library failed.";
                return;
            }
            if (!sha.Update(pSlot->bytes.data(), pSlot->nCount)) {
                strFailure = u"The checksum library failed.";
                return;
            }
            if (!bPerChip) m_nHashed.fetch_add(pSlot->nCount);
            {
                std::lock_guard guard(m_lock);
                ++m_nTaken[nLane];
            }
            m_changed.notify_all();
        }
        {
            std::lock_guard guard(m_lock);
            if (!m_strReadFailure.IsEmpty()) return;
        }
        const BOOL bDone = bPerChip ? finishUpTo(m_vecPieces.size()) : !(m_digests.whole = sha.Finish()).empty();
        if (!bDone) strFailure = u"The checksum library failed.";
    } catch (...) {
        strFailure = u"The checksums stopped on an unexpected error.";
    }
}
