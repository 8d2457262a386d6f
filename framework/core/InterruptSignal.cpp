#include "framework/core/InterruptSignal.h"

#include <csignal>

namespace {
// Lock-free atomics are the only shared data a signal handler may touch.
std::atomic<std::atomic<int32_t>*> g_pState{nullptr};
std::atomic<int32_t> g_nValue{0};
std::atomic<bool> g_bArrived{false};
static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    g_bArrived.store(true);
    if (std::atomic<int32_t>* p = g_pState.load()) p->store(g_nValue.load());
}
}

void AfxStoreOnInterrupt(std::atomic<int32_t>* pState, int32_t nValue)
{
    g_nValue.store(nValue);
    g_pState.store(pState);
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

BOOL AfxInterruptArrived()
{
    return g_bArrived.load() ? TRUE : FALSE;
}
