/*
 * Starts detached worker threads, with one hook that can refuse a start and another that runs
 * first on the new thread. AfxBeginThread copies both hooks under g_hookLock and calls the copies
 * after releasing it, so a hook may itself install a hook without a deadlock.
 */
#include "framework/core/CWinThread.h"

#include "framework/core/CoreTestHooks.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {
std::mutex g_hookLock;
AFX_THREAD_START_HOOK g_startHook;
AFX_THREAD_RUN_HOOK g_runHook;
}

void AfxSetThreadStartHook(AFX_THREAD_START_HOOK hook)
{
    std::lock_guard lock(g_hookLock);
    g_startHook = std::move(hook);
}

void AfxSetThreadRunHook(AFX_THREAD_RUN_HOOK hook)
{
    std::lock_guard lock(g_hookLock);
    g_runHook = std::move(hook);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD,
                           SECURITY_ATTRIBUTES*)
{
    AFX_THREAD_START_HOOK startHook;
    AFX_THREAD_RUN_HOOK runHook;
    {
        std::lock_guard lock(g_hookLock);
        startHook = g_startHook;
        runHook = g_runHook;
    }
    if (startHook && !startHook()) return nullptr;
    auto* pThread = new CWinThread;
    pThread->m_pfnThreadProc = pfnThreadProc;
    pThread->m_pThreadParams = pParam;
    try {
        std::thread([pThread, runHook = std::move(runHook)] {
            if (runHook) runHook();
            pThread->m_pfnThreadProc(pThread->m_pThreadParams);
            delete pThread;
        }).detach();
    } catch (const std::system_error&) {
        // No thread took the object over, so it is still owned here.
        delete pThread;
        return nullptr;
    }
    // The thread may have finished and deleted the object by now, so callers can only compare the
    // pointer with null.
    return pThread;
}
