#pragma once
// What both workers do around their copy: the start from a dialog, and an orderly end.

#include "chips/CFailureNote.h"
#include "framework/core/CWinThread.h"
#include "framework/core/WindowHandle.h"

#include <atomic>
#include <cstdint>

// Stores TS_RUNNING into nState, then starts pfnProc(hWnd) at normal priority. The state is set
// first so that the dialog, which may close only while the state is not TS_RUNNING, cannot close
// under a worker that is still starting. FALSE, with TS_IDLE restored, when no thread started.
BOOL StartWorkerThread(std::atomic<int32_t>& nState, AFX_THREADPROC pfnProc, HWND hWnd);

// Runs one copy and ends it in order: pfnCopy returns its result code with every file closed;
// then TS_IDLE is stored into nState and nDoneMessage is posted with the code. The failure note
// is cleared first; a copy that throws ends as TR_IO_FAILED. Returns 0, the thread's exit code.
UINT RunWorkerCopy(std::atomic<int32_t>& nState, CFailureNote& failure, UINT nDoneMessage,
                   HWND hWnd, UINT (*pfnCopy)(HWND));
