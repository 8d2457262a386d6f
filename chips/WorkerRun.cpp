#include "chips/WorkerRun.h"

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"

BOOL StartWorkerThread(std::atomic<int32_t>& nState, AFX_THREADPROC pfnProc, HWND hWnd)
{
    nState.store(TS_RUNNING);
    CWinThread* pThread = nullptr;
    try {
        pThread = AfxBeginThread(pfnProc, hWnd, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    } catch (...) {
    }
    if (pThread) return TRUE;
    nState.store(TS_IDLE);
    return FALSE;
}

UINT RunWorkerCopy(std::atomic<int32_t>& nState, CFailureNote& failure, UINT nDoneMessage,
                   HWND hWnd, UINT (*pfnCopy)(HWND))
{
    UINT nResult;
    try {
        failure.Clear();
        nResult = pfnCopy(hWnd);
    } catch (...) {
        nResult = TR_IO_FAILED;
        try {
            failure.Set(CString(u"The copy stopped on an unexpected error."));
        } catch (...) {
        }
    }
    nState.store(TS_IDLE);
    try {
        PostMessage(hWnd, nDoneMessage, nResult, 0);
    } catch (...) {
    }
    return 0;
}
