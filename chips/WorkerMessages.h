#pragma once
// The messages a worker posts to its dialog. Progress: wParam = blocks copied so far in the run
// (the first message carries 1). Done: wParam = result code, always the run's last message.
// lParam is always 0.

#include "framework/core/Types.h"

constexpr UINT WM_COMMINUTE_PROGRESS = WM_USER + 200;
constexpr UINT WM_COMMINUTE_DONE = WM_USER + 201;
constexpr UINT WM_MERGE_PROGRESS = WM_USER + 100;
constexpr UINT WM_MERGE_DONE = WM_USER + 101;
