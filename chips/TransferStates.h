#pragma once
// The values of a transfer-state word (g_nComminuteState, g_nMergeState). The worker stores all
// but TS_CANCEL; the dialog stores only TS_CANCEL.

#include <cstdint>

constexpr int32_t TS_IDLE = 0;         // no worker of this operation is running
constexpr int32_t TS_RUNNING = 1;      // a worker is copying
constexpr int32_t TS_OPEN_FAILED = 2;  // a file the worker reads would not open
constexpr int32_t TS_CANCEL = 99;      // the user asked the worker to stop
