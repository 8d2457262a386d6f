#include "framework/core/CWinThread.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_nFailStarts{0};
}

void AfxFailNextThreadStarts(int nCount)
{
    g_nFailStarts.store(nCount);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD,
                           SECURITY_ATTRIBUTES*)
{
    if (g_nFailStarts.load() > 0) {
        g_nFailStarts.fetch_sub(1);
        return nullptr;
    }
    auto* pThread = new CWinThread;
    pThread->m_pfnThreadProc = pfnThreadProc;
    pThread->m_pThreadParams = pParam;
    try {
        std::thread([pThread] {
            pThread->m_pfnThreadProc(pThread->m_pThreadParams);
            delete pThread;
        }).detach();
    } catch (const std::system_error&) {
        delete pThread;
        return nullptr;
    }
    return pThread;
}
