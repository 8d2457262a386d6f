/*
 * Parks newly started threads in a run hook until a shared flag is cleared.
 */
#include "framework/testing/CHeldThreadStarts.h"

#include "framework/core/CoreTestHooks.h"

#include <condition_variable>
#include <mutex>

namespace {
// Threads that were started while held may wait here after this object has gone.
std::mutex g_lock;
std::condition_variable g_released;
bool g_bHeld = false;

void WaitWhileHeld()
{
    std::unique_lock lock(g_lock);
    g_released.wait(lock, [] { return !g_bHeld; });
}
}

CHeldThreadStarts::CHeldThreadStarts()
{
    {
        // The flag is set before the hook goes in, so that the first thread to reach the hook
        // already finds it held.
        std::lock_guard lock(g_lock);
        g_bHeld = true;
    }
    AfxSetThreadRunHook(WaitWhileHeld);
}

CHeldThreadStarts::~CHeldThreadStarts()
{
    Release();
}

void CHeldThreadStarts::Release()
{
    // Taking the hook out first lets later threads skip the wait; those already waiting need the
    // flag and the notify.
    AfxSetThreadRunHook(nullptr);
    {
        std::lock_guard lock(g_lock);
        g_bHeld = false;
    }
    g_released.notify_all();
}
