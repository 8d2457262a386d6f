#include "framework/core/InterruptSignal.h"

#include <csignal>
#include <mutex>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Lock-free atomics are the only shared data a signal handler may touch.
std::atomic<std::atomic<int32_t>*> g_pState{nullptr};
std::atomic<int32_t> g_nValue{0};
std::atomic<int> g_nSignal{0};
static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int nSignal)
{
    int nNone = 0;
    g_nSignal.compare_exchange_strong(nNone, nSignal);
    if (std::atomic<int32_t>* p = g_pState.load()) p->store(g_nValue.load());
}

// Installs the handler once, for each signal the parent did not leave ignored.
void InstallHandlers()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (int nSignal : kSignals) {
            struct sigaction old {};
            if (sigaction(nSignal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            struct sigaction sa {};
            sa.sa_handler = OnInterrupt;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            sigaction(nSignal, &sa, nullptr);
        }
    });
}
}

void AfxStoreOnInterrupt(std::atomic<int32_t>* pState, int32_t nValue)
{
    g_nValue.store(nValue);
    g_pState.store(pState);
    InstallHandlers();
}

BOOL AfxInterruptArrived()
{
    return g_nSignal.load() != 0 ? TRUE : FALSE;
}

int AfxInterruptSignal()
{
    return g_nSignal.load();
}

void AfxDieByInterrupt()
{
    const int nSignal = g_nSignal.load();
    if (nSignal == 0) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(nSignal, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    // A signal whose default is to stop would come back here; no signal of ours does.
    _exit(128 + nSignal);
}
