#pragma once
// The split worker: cuts the source into chips NAME.D01 … of g_nBlocksPerChip blocks each in the
// destination folder, posting WM_COMMINUTE_PROGRESS per block, and writes the header chip
// NAME.DQK when every chip is done. Ends with WM_COMMINUTE_DONE and a TR_ code.

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "chips/WorkerMessages.h"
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

// The thread procedure; pParam is the dialog's window handle. Stores TS_RUNNING first. Always 0.
UINT ComminuteThreadProc(LPVOID pParam);

// Starts the split for the dialog hWnd: TS_RUNNING is stored before the thread exists, so a
// cancel stored at any moment after this returns is seen. FALSE, and TS_IDLE, when no thread
// could be started.
BOOL StartComminuteWorker(HWND hWnd);

// After a WM_COMMINUTE_DONE with TR_IO_FAILED: which file failed and why. Empty otherwise.
CString GetComminuteFailure();
