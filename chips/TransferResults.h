#pragma once
// The result codes a worker sends as wParam of its done message.

#include "framework/core/Types.h"

constexpr UINT TR_FINISHED = 0;     // the run went to its end
constexpr UINT TR_CANCELED = 1;     // the worker saw TS_CANCEL and stopped
constexpr UINT TR_OPEN_FAILED = 2;  // a file the worker reads would not open
constexpr UINT TR_IO_FAILED = 3;    // creating, reading or writing a file failed; the worker's
                                    // failure text names the file and the reason
