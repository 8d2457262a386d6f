#pragma once
// Texts handed from a later copy of the program to the one that runs: a local socket named after
// a named mutex, beside its lock file, open to this user alone. The running copy listens; a later
// copy, which found the mutex taken, sends its text and ends.

#include "framework/core/CString.h"

#include <functional>

// Starts listening on the channel lpName; onText runs on the user-interface thread for every text
// received. Call only while holding the mutex of that name, as an old socket there is taken away.
BOOL AfxListenForInstances(LPCWSTR lpName, std::function<void(const CString&)> onText);
// Sends strText to the copy listening on lpName: TRUE once it has taken the text, FALSE when no
// copy listens or it did not answer within a few seconds.
BOOL AfxSendToInstance(LPCWSTR lpName, const CString& strText);
// Brings the program to the front: its open modal dialog if it has one, else the main window.
void AfxActivateProgram();
