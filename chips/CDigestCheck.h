#pragma once
// The check a merge passes before it names its output when digests of the set are known (a list
// beside the set): every chip is hashed, and the whole file, on threads of their own while the
// worker joins the same chips, and the joined file takes its name only when each known digest
// matches. A front end makes one per run and installs it in g_pMergeCheck.

#include "chips/CChipSetHasher.h"
#include "chips/ChipSetCheck.h"
#include "chips/MergeWorker.h"

#include <string>
#include <vector>

class CDigestCheck : public CMergeCheck {
public:
    // The set strBase.D01 … of nTotal chips, as CheckChipSet found it (set); vecChipDigests[i] is
    // chip i + 1's expected lower-case hex digest (empty or missing: not known), strWhole the
    // whole file's (empty: not known). strList is the list they come from, which a refusal names;
    // empty when they come from the set's recovery chips.
    CDigestCheck(const CString& strBase, const CHIPSET& set, UINT nTotal, std::vector<std::string> vecChipDigests,
                 std::string strWhole, const CString& strList);

    // Starts the hashing; FALSE when its threads could not be started.
    BOOL Start();
    MergeVerdict Approve(CWorkerRun& run, WORKERFAILURE& why) override;
    // The run's bytes hashed so far, of the set's total; any thread (CChipSetHasher::GetHashed).
    ULONGLONG GetHashed() const { return m_hasher.GetHashed(); }
    // TRUE when the check refused because a digest did not match (not because a read failed).
    BOOL FoundMismatch() const { return m_bMismatch; }

private:
    CChipSetHasher m_hasher;
    std::vector<std::string> m_vecChipDigests;
    std::string m_strWhole;
    CString m_strBase;
    CString m_strList;
    BOOL m_bMismatch = FALSE;
};
