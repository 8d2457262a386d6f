#include "cli/CChipSetHasher.h"

#include "cli/CSha256.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/InterruptSignal.h"

#include <algorithm>

namespace {
// Large reads keep the hashing ahead of a copy that moves 64 KiB at a time.
constexpr UINT HASH_READ_SIZE = 1u << 20;
// The lanes are woken once per this many bytes written, not after every block.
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
    if (m_threadChips.joinable()) m_threadChips.join();
    if (m_threadWhole.joinable()) m_threadWhole.join();
}

BOOL CChipSetHasher::Start()
{
    try {
        m_threadChips = std::thread([this] { HashLane(TRUE); });
        m_threadWhole = std::thread([this] { HashLane(FALSE); });
    } catch (...) {
        Stop();
        return FALSE;
    }
    return TRUE;
}

void CChipSetHasher::SetWritten(ULONGLONG nBytes)
{
    if (m_bStop.load()) return;
    nBytes = std::min(nBytes, m_nTotal);
    const ULONGLONG nBefore = m_nWritten.exchange(nBytes);
    if ((nBefore >> WAKE_SHIFT) != (nBytes >> WAKE_SHIFT) || nBytes == m_nTotal) m_nWritten.notify_all();
}

void CChipSetHasher::Stop()
{
    m_bStop.store(true);
    // A value no copy reports, so that a waiting lane sees a change and wakes.
    m_nWritten.store(~ULONGLONG(0));
    m_nWritten.notify_all();
}

BOOL CChipSetHasher::Wait(CHIPDIGESTS& digests, CString& strFailure)
{
    if (m_threadChips.joinable()) m_threadChips.join();
    if (m_threadWhole.joinable()) m_threadWhole.join();
    strFailure = !m_strChipsFailure.IsEmpty() ? m_strChipsFailure : m_strWholeFailure;
    if (!strFailure.IsEmpty()) return FALSE;
    digests = m_digests;
    return TRUE;
}

// One lane: reads every piece in order as far as it is copied, feeding either a digest per chip
// or one digest of them all. A failure is kept as text and ends the lane.
void CChipSetHasher::HashLane(BOOL bPerChip)
{
    CString& strFailure = bPerChip ? m_strChipsFailure : m_strWholeFailure;
    try {
        std::vector<BYTE> buffer(HASH_READ_SIZE);
        CSha256 sha;
        ULONGLONG nSetPos = 0;
        for (size_t i = 0; i < m_vecPieces.size(); ++i) {
            const HASHPIECE& piece = m_vecPieces[i];
            if (bPerChip && !m_bPerChip) return;
            if (bPerChip) sha.Reset();
            CSequentialReader reader;
            CFileException e;
            BOOL bOpen = FALSE;
            for (ULONGLONG nChipPos = 0; nChipPos < piece.nSize;) {
                ULONGLONG nWritten = m_nWritten.load();
                while (nWritten <= nSetPos && !m_bStop.load()) {
                    m_nWritten.wait(nWritten);
                    nWritten = m_nWritten.load();
                }
                // Ctrl-C ends the hashing too, once the copy is over.
                if (m_bStop.load() || AfxInterruptArrived()) {
                    strFailure = u"The checksums were not finished.";
                    return;
                }
                if (!bOpen && !(bOpen = reader.Open(piece.strPath, &e) && reader.Seek(piece.nOffset, &e))) {
                    strFailure = e.GetErrorMessage() + u" (" + e.GetOsErrorText() + u")";
                    return;
                }
                const UINT nWant = UINT(std::min<ULONGLONG>({HASH_READ_SIZE, nWritten - nSetPos, piece.nSize - nChipPos}));
                const UINT nRead = reader.Read(buffer.data(), nWant, &e);
                if (nRead == CSequentialReader::readFailed) {
                    strFailure = e.GetErrorMessage() + u" (" + e.GetOsErrorText() + u")";
                    return;
                }
                if (nRead < nWant) {
                    strFailure = piece.strPath + u" ended before its last byte.";
                    return;
                }
                if (!sha.Update(buffer.data(), nRead)) {
                    strFailure = u"The checksum library failed.";
                    return;
                }
                nChipPos += nRead;
                nSetPos += nRead;
                if (!bPerChip) m_nHashed.store(nSetPos);
            }
            if (bPerChip && (m_digests.chips[i] = sha.Finish()).empty()) {
                strFailure = u"The checksum library failed.";
                return;
            }
        }
        if (!bPerChip && (m_digests.whole = sha.Finish()).empty()) strFailure = u"The checksum library failed.";
    } catch (...) {
        strFailure = u"The checksums stopped on an unexpected error.";
    }
}
