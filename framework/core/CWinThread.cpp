#include "framework/core/CWinThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_nFailStarts{0};

std::mutex g_holdLock;
std::condition_variable g_holdReleased;
bool g_bHold = false;

void WaitWhileHeld()
{
    std::unique_lock lock(g_holdLock);
    g_holdReleased.wait(lock, [] { return !g_bHold; });
}
}

void AfxHoldThreadStarts(BOOL bHold)
{
    {
        std::lock_guard lock(g_holdLock);
        g_bHold = bHold != FALSE;
    }
    g_holdReleased.notify_all();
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
            WaitWhileHeld();
            pThread->m_pfnThreadProc(pThread->m_pThreadParams);
            delete pThread;
        }).detach();
    } catch (const std::system_error&) {
        delete pThread;
        return nullptr;
    }
    return pThread;
}
