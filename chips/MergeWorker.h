#pragma once
// The merge worker: appends chips base.D01, base.D02 … base.Dn in order to the output file,
// posting WM_MERGE_PROGRESS per block. Ends with WM_MERGE_DONE and a TR_ code.
//
// The output is written as a new file named MergePartialPath(target), flushed, and renamed onto
// the target only when every chip was appended; a cancelled or failed run leaves the target as it
// was and keeps what it wrote under the partial name. A chip whose size changes during the run
// is a failure.

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "chips/WorkerMessages.h"
#include "chips/WorkerRun.h"
#include "framework/core/CString.h"

#include <atomic>
#include <cstdint>

// The merge's transfer state: TS_IDLE when no merge runs.
extern std::atomic<int32_t> g_nMergeState;

// Inputs, written by the dialog before the worker starts and only read while it runs.
extern WCHAR g_szMergeTarget[AFX_MAX_PATH];     // full path of the output file
extern WCHAR g_szMergeChipBase[AFX_MAX_PATH];   // chip i is this + ".D%02d" of i
extern UINT g_nMergeChipTotal;                  // number of chips to join

// The merge as a worker kind: its state word, thread procedure, messages and failure note.
extern WORKERKIND g_mergeWorker;

// The thread procedure that the merge dialog starts (through StartMergeWorker); pParam is the
// dialog's window handle. Always 0.
UINT MergeThreadProc(LPVOID pParam);

// StartWorker for the merge.
BOOL StartMergeWorker(HWND hWnd);

// TRUE while a merge worker may still touch its files or its state; no merge may start then.
BOOL IsMergeWorkerAlive();

// After a WM_MERGE_DONE with TR_IO_FAILED: which file failed and why. Empty otherwise.
CString GetMergeFailure();

// Where the merge writes its output until it is whole: the target + ".part".
CString MergePartialPath(const CString& strTarget);

// After a WM_MERGE_DONE other than TR_FINISHED: the path of the incomplete output the run kept,
// for the dialog to name; empty when it kept none.
CString GetMergePartialPath();
