#pragma once
// Ctrl-C and its kin for a program without windows. SIGINT, SIGTERM, SIGHUP and SIGQUIT do not
// end the process at once: each stores a value into a transfer-state word, the way a dialog's
// confirmed cancel does, and is remembered, so that the program can tidy up and then end by that
// same signal (a shell loop around it stops, and the shell reports 128 + the signal). A signal
// that was ignored when the program started (a background job of a shell) stays ignored.

#include "framework/core/Types.h"

#include <atomic>
#include <cstdint>

// From now on the four signals store nValue into *pState (when pState is not null) and are
// remembered. Safe to call again to point the signals at another word.
void AfxStoreOnInterrupt(std::atomic<int32_t>* pState, int32_t nValue);
// TRUE once one of the signals has arrived, also one that came before any word was set.
BOOL AfxInterruptArrived();
// The first of the signals that arrived, or 0.
int AfxInterruptSignal();
// Ends the process by the signal that arrived, with its default action, as if no handler had
// been installed. Returns only when none arrived.
void AfxDieByInterrupt();
