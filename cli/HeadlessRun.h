#pragma once
// One worker run without windows. The worker posts to a headless target; this thread redraws the
// progress line until the done message arrives. Ctrl-C meanwhile stores TS_CANCEL into the
// run's state word, as the dialog does after a confirmed cancel.

#include "chips/WorkerRun.h"
#include "cli/CProgressMeter.h"

#include <functional>

// What RunWorkerHeadless returns when the worker could not be started.
constexpr UINT RUN_NOT_STARTED = 0xFFFFFFFFu;

struct HEADLESSRUN {
    WORKERKIND& worker;                 // its state word, start and messages
    // Called on the worker's thread with the block count of each progress message; must not block.
    std::function<void(UINT)> onProgress;
};

// Starts the worker and waits for its done message; returns its result code (a TR_ value), or
// RUN_NOT_STARTED. An interrupt that came before the start cancels the run at once.
UINT RunWorkerHeadless(const HEADLESSRUN& run, CProgressMeter& meter);
