#pragma once
// How many messages posted to windows are waiting to be handled, process-wide, and the most there
// have been at once, for benchmarks that show whether the user interface keeps up with a worker.
// Off unless such a benchmark starts it; while off, a posted message pays one test of a flag.

#include <atomic>
#include <cstddef>

// Starts counting; called before any window exists, so that every message counted is one queued.
void AfxStartPostedMessageCount();
// The largest number waiting at once since the last reset (or since the start).
size_t AfxGetPostedMessagePeak();
// Starts a new peak from the number waiting now.
void AfxResetPostedMessagePeak();

// Framework-internal: a posted message was queued, or handled or discarded.
extern std::atomic<bool> g_bAfxCountPostedMessages;
void AfxCountPostedMessageQueued();
void AfxCountPostedMessageGone();
inline void AfxNotePostedMessageQueued()
{
    if (g_bAfxCountPostedMessages.load(std::memory_order_relaxed)) AfxCountPostedMessageQueued();
}
inline void AfxNotePostedMessageGone()
{
    if (g_bAfxCountPostedMessages.load(std::memory_order_relaxed)) AfxCountPostedMessageGone();
}
