#pragma once
// Ctrl-C for a program without windows: instead of ending the process, an interrupt stores a
// value into a transfer-state word, the way a dialog's confirmed cancel does.

#include "framework/core/Types.h"

#include <atomic>
#include <cstdint>

// From now on SIGINT and SIGTERM store nValue into *pState (when pState is not null) and are
// remembered. Safe to call again to point the signals at another word.
void AfxStoreOnInterrupt(std::atomic<int32_t>* pState, int32_t nValue);
// TRUE once an interrupt has arrived, also one that came before any word was set.
BOOL AfxInterruptArrived();
