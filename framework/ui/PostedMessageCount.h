#pragma once
// How many messages posted to windows are waiting to be handled, process-wide, and the most there
// have been at once. Always on and cheap (two atomic updates per message); benchmarks read it to
// show whether the user interface keeps up with a worker.

#include <cstddef>

// Messages posted to a window and not yet handled (or discarded with their window).
size_t AfxGetPostedMessageCount();
// The largest AfxGetPostedMessageCount() since the last reset (or since the start).
size_t AfxGetPostedMessagePeak();
// Starts a new peak from the count now.
void AfxResetPostedMessagePeak();

// Framework-internal: a posted message was queued, or handled or discarded.
void AfxNotePostedMessageQueued();
void AfxNotePostedMessageGone();
