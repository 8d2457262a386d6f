#pragma once
// The merge worker: appends chips base.D01, base.D02 … base.Dn (or another tool's pieces
// base.001 … base.n, which have no header chip) in order to the output file, posting
// WM_MERGE_PROGRESS per block. Ends with WM_MERGE_DONE and a TR_ code.
//
// The output is written as a new, unnamed file in the target's folder (held open for the run,
// with the target's name claimed in it against a second writer), flushed, and given the
// target's name only when every chip was appended and the check, if any, passed; a cancelled or
// failed run leaves the target as it was and keeps what it wrote under the first free name of
// NAME.part, NAME.part.1 … A chip that is a link, or that changes during the run, is a failure.

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "chips/WorkerMessages.h"
#include "chips/WorkerRun.h"
#include "framework/core/CString.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The merge's transfer state: TS_IDLE when no merge runs.
extern std::atomic<int32_t> g_nMergeState;

// Inputs, written by the dialog before the worker starts and only read while it runs.
extern WCHAR g_szMergeTarget[AFX_MAX_PATH];     // full path of the output file
extern WCHAR g_szMergeChipBase[AFX_MAX_PATH];   // chip i is this + ".D%02d" of i
extern UINT g_nMergeChipTotal;                  // number of chips to join
// 0 for the chips of a set of this program; 3 or more for pieces base.001 … named with at least
// that many digits.
extern int g_nMergePieceDigits;
// Whether an existing target may be replaced (the user agreed); else a target that exists, or
// appears during the run, is left alone and the run fails.
extern BOOL g_bMergeMayReplace;

enum class MergeVerdict { approved, refused, stopped };

// A check of the joined bytes that the merge passes before it names its output (a list of
// digests beside the set, say). The front end installs one for a run in g_pMergeCheck.
class CMergeCheck {
public:
    virtual ~CMergeCheck() = default;
    // Called on the worker's thread once every chip is appended and flushed; may wait, but
    // returns stopped soon after run leaves TS_RUNNING. refused puts the reason (naming the chip)
    // in why.
    virtual MergeVerdict Approve(CWorkerRun& run, WORKERFAILURE& why) = 0;
    // Called on the worker's thread once chip nChip (from 1) is appended whole, with the file the
    // worker read, as it was throughout.
    void ChipCopied(UINT nChip, const FILEIDENTITY& copied);

protected:
    // TRUE when chip nChip (from 1) was appended whole from the very file read, unchanged since: a
    // check that reads the chips itself asks this, so that a chip swapped or rewritten between
    // its read and the worker's is caught. On the worker's thread, from Approve.
    BOOL CopiedFrom(UINT nChip, const FILEIDENTITY& read) const;

private:
    std::vector<FILEIDENTITY> m_vecCopied;  // per chip, when m_vecCopiedKnown says so
    std::vector<BYTE> m_vecCopiedKnown;
};
extern CMergeCheck* g_pMergeCheck;

// The merge as a worker kind: its state word, thread procedure, messages and failure note.
extern WORKERKIND g_mergeWorker;

// The thread procedure that the merge dialog starts (through StartWorker); pParam is the
// dialog's window handle. Always 0. After a WM_MERGE_DONE other than TR_FINISHED, the failure
// note's partial path names the incomplete output the run kept (empty when it kept none).
UINT MergeThreadProc(LPVOID pParam);

// Piece nIndex (from 1) of the set the inputs name: its chip, or its numbered piece.
CString MergePiecePath(const CString& strBase, UINT nIndex);

// The first name tried for an unfinished output: NAME + ".part".
CString MergePartialName(const CString& strName);
