#pragma once
// Seams of the layer without windows that only framework/testing sets. Nothing in the program
// sets them, and there is no way from outside the process to do so.

#include "framework/core/CString.h"

#include <functional>

// A thread about to be started by AfxBeginThread: FALSE makes the start fail as if the system
// had no resources left for a thread. Called on the starting thread.
using AFX_THREAD_START_HOOK = std::function<BOOL()>;
void AfxSetThreadStartHook(AFX_THREAD_START_HOOK hook);

// Called on a thread started by AfxBeginThread before its procedure runs; the hook installed
// when the thread was started is the one called.
using AFX_THREAD_RUN_HOOK = std::function<void()>;
void AfxSetThreadRunHook(AFX_THREAD_RUN_HOOK hook);

// The path GetModuleFileNameW reports instead of the executable's; an empty text means the
// executable's own.
using AFX_MODULE_FILE_HOOK = std::function<CString()>;
void AfxSetModuleFileHook(AFX_MODULE_FILE_HOOK hook);
