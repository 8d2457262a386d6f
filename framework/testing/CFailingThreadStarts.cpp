/*
 * Makes thread starts fail through a hook that counts down a process-wide atomic.
 */
#include "framework/testing/CFailingThreadStarts.h"

#include "framework/core/CoreTestHooks.h"

#include <atomic>

namespace {
std::atomic<int> g_nFailures{0};
}

CFailingThreadStarts::CFailingThreadStarts(int nCount)
{
    g_nFailures.store(nCount);
    AfxSetThreadStartHook([] {
        int nLeft = g_nFailures.load();
        // A failed exchange reloads nLeft, so starts racing each other each use up a failure of
        // their own: with 2 left, two get FALSE and the third TRUE.
        while (nLeft > 0 && !g_nFailures.compare_exchange_weak(nLeft, nLeft - 1)) {
        }
        return nLeft > 0 ? FALSE : TRUE;
    });
}

CFailingThreadStarts::~CFailingThreadStarts()
{
    AfxSetThreadStartHook(nullptr);
    g_nFailures.store(0);
}
