#include "chips/CDigestCheck.h"

#include "chips/ChipNaming.h"
#include "res/Resource.h"

#include <chrono>

namespace {
// Chip i's bytes, where it lies: every chip but the last holds chip 1's size.
std::vector<HASHPIECE> ChipPieces(const CString& strBase, const CHIPSET& set, UINT nTotal)
{
    std::vector<HASHPIECE> vecPieces;
    for (UINT i = 1; i <= nTotal; ++i) {
        const ULONGLONG nSize = i < nTotal ? set.nChipSize : set.nTotalSize - set.nChipSize * (nTotal - 1);
        vecPieces.push_back({ChipPath(strBase, INT(i)), 0, nSize});
    }
    return vecPieces;
}
}

CDigestCheck::CDigestCheck(const CString& strBase, const CHIPSET& set, UINT nTotal, std::vector<std::string> vecChipDigests,
                           std::string strWhole, const CString& strList)
    : m_hasher(ChipPieces(strBase, set, nTotal)), m_vecChipDigests(std::move(vecChipDigests)), m_strWhole(std::move(strWhole)),
      m_strBase(strBase), m_strList(strList)
{
}


BOOL CDigestCheck::Start()
{
    m_hasher.SetWritten(m_hasher.GetTotal());
    return m_hasher.Start();
}

MergeVerdict CDigestCheck::Approve(CWorkerRun& run, WORKERFAILURE& why)
{
    // The hashing may lag the copy, or have stopped on a failure; a cancel meanwhile is seen
    // within a few milliseconds.
    while (run.IsRunning() && !m_hasher.WaitForEnd(std::chrono::milliseconds(5))) continue;
    if (!run.IsRunning()) {
        m_hasher.Stop();
        return MergeVerdict::stopped;
    }
    CHIPDIGESTS digests;
    WORKERFAILURE failure;
    if (!m_hasher.Wait(digests, failure)) {
        if (!run.IsRunning()) return MergeVerdict::stopped;
        why = failure;
        return MergeVerdict::refused;
    }
    // The digests speak for the joined bytes only when the hasher read the very files the worker
    // copied, unchanged: a chip replaced or rewritten in between is refused, whatever it holds.
    for (size_t i = 0; i < m_hasher.GetPieceCount(); ++i) {
        FILEIDENTITY read;
        if (!m_hasher.GetReadIdentity(i, read)) continue;
        if (!CopiedFrom(UINT(i + 1), read)) {
            why = WORKERFAILURE::Message(IDP_CHIP_CHANGED, {ChipPath(m_strBase, INT(i + 1))});
            return MergeVerdict::refused;
        }
    }
    for (size_t i = 0; i < m_vecChipDigests.size() && i < digests.chips.size(); ++i)
        if (!m_vecChipDigests[i].empty() && m_vecChipDigests[i] != digests.chips[i]) {
            m_bMismatch = TRUE;
            const CString strChip = ChipPath(m_strBase, INT(i + 1));
            why = m_strList.IsEmpty() ? WORKERFAILURE::Message(IDP_CHIP_DOES_NOT_MATCH_RECOVERY, {strChip})
                                      : WORKERFAILURE::Message(IDP_CHIP_DOES_NOT_MATCH, {strChip, m_strList});
            return MergeVerdict::refused;
        }
    if (!m_strWhole.empty() && m_strWhole != digests.whole) {
        m_bMismatch = TRUE;
        why = WORKERFAILURE::Message(IDP_JOIN_DOES_NOT_MATCH, {m_strBase.Mid(m_strBase.ReverseFind(u'/') + 1), m_strList});
        return MergeVerdict::refused;
    }
    return MergeVerdict::approved;
}
