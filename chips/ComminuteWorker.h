#pragma once
// The split worker: cuts the source into chips NAME.D01 … of g_nBlocksPerChip blocks each in the
// destination folder, posting WM_COMMINUTE_PROGRESS per block, and writes the header chip
// NAME.DQK when every chip is done. Ends with WM_COMMINUTE_DONE and a TR_ code.
//
// The destination folder is held open for the run and NAME claimed in it, so a second writer of
// the same set is refused and a folder swapped meanwhile redirects nothing. An older NAME.DQK,
// an older list of this program's for NAME and, for a split without recovery chips, recovery
// chips of this program's of NAME are removed before chip 1 is created. Every chip
// and the header chip is a new file, unnamed until it is complete, that then replaces the entry
// of its name (never written through a link) and takes the source's permission bits under the
// umask; each complete chip is on disk before the header chip is written, the header chip before
// the done message, and the header chip is written only when the source is unchanged since it
// was opened and every chip name still leads to the chip this run wrote.

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "chips/WorkerMessages.h"
#include "chips/WorkerRun.h"
#include "framework/core/CString.h"

#include <atomic>
#include <cstdint>

// The split's transfer state: TS_IDLE when no split runs.
extern std::atomic<int32_t> g_nComminuteState;

// Inputs, written by the dialog before the worker starts and only read while it runs.
extern WCHAR g_szComminuteSource[AFX_MAX_PATH];  // full path of the source
extern WCHAR g_szComminuteFolder[AFX_MAX_PATH];  // destination folder
extern UINT g_nChipTotal;                        // chip count, 1 to MAX_CHIP_TOTAL
extern UINT g_nBlocksPerChip;                    // blocks in every chip but the last
// The source's size when the dialog measured it. A source of another size at the start, or that
// changes during the run, ends the run as TR_IO_FAILED with no header chip.
extern ULONGLONG g_nComminuteSourceSize;
// Whether the run may replace entries that have names of the set (FindSetEntry). FALSE fails a run
// that finds one before anything is written. TRUE unless set.
extern BOOL g_bComminuteMayReplace;

// The split as a worker kind: its state word, thread procedure, messages and failure note.
extern WORKERKIND g_comminuteWorker;

// The thread procedure that the split dialog starts (through StartWorker); pParam is the
// dialog's window handle. Always 0.
UINT ComminuteThreadProc(LPVOID pParam);
