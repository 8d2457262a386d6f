#pragma once
// Worker threads. A thread started with AfxBeginThread runs detached; its CWinThread object
// belongs to the thread and is deleted when the thread procedure returns.

#include "framework/core/Types.h"

using AFX_THREADPROC = UINT (*)(LPVOID);
struct SECURITY_ATTRIBUTES;

class CWinThread {
public:
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
};

// Starts pfnThreadProc(pParam) on a new thread; null when the thread could not be started.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, SECURITY_ATTRIBUTES* lpSecurityAttrs = nullptr);
