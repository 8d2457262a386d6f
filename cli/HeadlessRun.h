#pragma once
// One worker run without windows. The worker posts to a headless target; this thread redraws the
// progress line until the done message arrives, and, when the run's bytes are hashed behind the
// copy, on until the hashing has ended. Ctrl-C meanwhile stores TS_CANCEL into the
// run's state word, as the dialog does after a confirmed cancel.

#include "chips/CChipSetHasher.h"
#include "chips/WorkerRun.h"
#include "cli/CProgressMeter.h"

#include <functional>

// What RunWorkerHeadless returns when the worker could not be started.
constexpr UINT RUN_NOT_STARTED = 0xFFFFFFFFu;

struct HEADLESSRUN {
    WORKERKIND& worker;                 // its state word, start and messages
    // Called on the worker's thread with the block count of each progress message; must not block.
    std::function<void(UINT)> onProgress;
    // TRUE: a finished run leaves the line open for WaitForHasher, which ends it.
    BOOL bLineGoesOn = FALSE;
};

// Starts the worker and waits for its done message; returns its result code (a TR_ value), or
// RUN_NOT_STARTED. An interrupt that came before the start cancels the run at once.
UINT RunWorkerHeadless(const HEADLESSRUN& run, CProgressMeter& meter);

// After a finished run whose bytes hasher hashes (meter following it): redraws the line until
// every hashing thread has ended, ends the line, then collects as CChipSetHasher::Wait does.
BOOL WaitForHasher(CChipSetHasher& hasher, CProgressMeter& meter, CHIPDIGESTS& digests, WORKERFAILURE& failure);
