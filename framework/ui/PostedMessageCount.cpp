#include "framework/ui/PostedMessageCount.h"

#include <atomic>

namespace {
std::atomic<size_t> g_nWaiting{0};
std::atomic<size_t> g_nPeak{0};
}

size_t AfxGetPostedMessageCount()
{
    return g_nWaiting.load(std::memory_order_relaxed);
}

size_t AfxGetPostedMessagePeak()
{
    return g_nPeak.load(std::memory_order_relaxed);
}

void AfxResetPostedMessagePeak()
{
    g_nPeak.store(g_nWaiting.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void AfxNotePostedMessageQueued()
{
    size_t n = g_nWaiting.fetch_add(1, std::memory_order_relaxed) + 1;
    size_t peak = g_nPeak.load(std::memory_order_relaxed);
    while (n > peak && !g_nPeak.compare_exchange_weak(peak, n, std::memory_order_relaxed)) {
    }
}

void AfxNotePostedMessageGone()
{
    g_nWaiting.fetch_sub(1, std::memory_order_relaxed);
}
