/*
 * Keeps the number waiting and its highest value in two atomics that several threads can update
 * without a lock. Relaxed order makes each update whole but sets no order between the two
 * counters.
 */
#include "framework/ui/PostedMessageCount.h"

std::atomic<bool> g_bAfxCountPostedMessages{false};

namespace {
std::atomic<size_t> g_nWaiting{0};
std::atomic<size_t> g_nPeak{0};
}

void AfxStartPostedMessageCount()
{
    g_bAfxCountPostedMessages.store(true, std::memory_order_relaxed);
}

size_t AfxGetPostedMessagePeak()
{
    return g_nPeak.load(std::memory_order_relaxed);
}

void AfxResetPostedMessagePeak()
{
    g_nPeak.store(g_nWaiting.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void AfxCountPostedMessageQueued()
{
    size_t n = g_nWaiting.fetch_add(1, std::memory_order_relaxed) + 1;
    size_t peak = g_nPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once n is stored or the peak has reached n
    // by another thread.
    while (n > peak && !g_nPeak.compare_exchange_weak(peak, n, std::memory_order_relaxed)) {
    }
}

void AfxCountPostedMessageGone()
{
    // A message queued before counting started is not subtracted below nothing.
    size_t n = g_nWaiting.load(std::memory_order_relaxed);
    while (n > 0 && !g_nWaiting.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
}
