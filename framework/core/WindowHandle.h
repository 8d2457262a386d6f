#pragma once
// Window handles and posting messages to them from any thread.

#include "framework/core/Types.h"

// Whatever stands behind a handle: it queues a posted message for its own thread.
class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    // Called under the handle table's lock, from the posting thread; must not block.
    virtual void QueueMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Gives a sink a new handle. Handles are never reused.
HWND AfxRegisterHandle(CMessageSink* pSink);
// Takes the handle away; once this returns no further message reaches the sink.
void AfxUnregisterHandle(HWND hWnd);

// Queues a message for the window; FALSE, and the message is dropped, when the handle is gone.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
// What stands behind a live handle, or null. Only for the thread that owns the window.
CMessageSink* AfxLookupHandle(HWND hWnd);
