#pragma once
// A window handle with no window: it keeps the messages posted to it in a queue that its
// owner drains. Lets the transfer workers run where there is no user interface.

#include "framework/core/WindowHandle.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

struct CPostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CHeadlessTarget : public CMessageSink {
public:
    CHeadlessTarget();
    ~CHeadlessTarget() override;
    CHeadlessTarget(const CHeadlessTarget&) = delete;
    CHeadlessTarget& operator=(const CHeadlessTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Runs on the posting thread as each message arrives, before it is queued.
    void SetOnPost(std::function<void(const CPostedMessage&)> fn) { m_onPost = std::move(fn); }
    // When FALSE, messages are counted but not kept (long runs).
    void SetKeepMessages(BOOL bKeep) { m_bKeep = bKeep; }

    // Waits until a message with this ID has arrived; FALSE on timeout. Only a message some
    // thread waits for wakes a waiter.
    BOOL WaitFor(UINT message, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The messages so far, in posting order, and how many have arrived in all.
    std::deque<CPostedMessage> Messages();
    size_t Count();
    // Destroys the handle: later posts fail, as for a closed window.
    void DestroyHandle();

    void QueueMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_hWnd;
    std::function<void(const CPostedMessage&)> m_onPost;
    BOOL m_bKeep = TRUE;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<CPostedMessage> m_messages;
    size_t m_nCount = 0;
    UINT m_nLastMessage = 0;
    std::vector<UINT> m_vecAwaited;  // the message of each thread in WaitFor
};
