/*
 * Stands in for a window by registering itself under a handle and collecting what is posted to it.
 * QueueMessage records each message under m_lock, and WaitFor, Messages and Count read that shared
 * state under the same lock.
 */
#include "framework/core/CHeadlessTarget.h"

#include <algorithm>

CHeadlessTarget::CHeadlessTarget() : m_hWnd(AfxRegisterHandle(this)) {}

CHeadlessTarget::~CHeadlessTarget()
{
    DestroyHandle();
}

void CHeadlessTarget::DestroyHandle()
{
    if (m_hWnd) AfxUnregisterHandle(m_hWnd);
}

void CHeadlessTarget::QueueMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CPostedMessage msg{message, wParam, lParam};
    // Called before m_lock is taken, so the callback may itself call Messages or Count without
    // deadlock.
    if (m_onPost) m_onPost(msg);
    std::lock_guard guard(m_lock);
    if (m_bKeep) m_messages.push_back(msg);
    ++m_nCount;
    m_nLastMessage = message;
    // A run posts a message per block: waking a waiter for every one would cost more than the copy.
    for (UINT nAwaited : m_vecAwaited)
        if (nAwaited == message) {
            m_arrived.notify_all();
            break;
        }
}

BOOL CHeadlessTarget::WaitFor(UINT message, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    m_vecAwaited.push_back(message);
    const BOOL bArrived = m_arrived.wait_for(guard, timeout, [&] {
        // Without kept messages, only the ID of the latest one can be tested.
        if (!m_bKeep) return m_nLastMessage == message;
        for (const auto& m : m_messages)
            if (m.message == message) return true;
        return false;
    });
    // Removes a single entry, since another thread may be waiting for the same ID.
    m_vecAwaited.erase(std::find(m_vecAwaited.begin(), m_vecAwaited.end(), message));
    return bArrived;
}

std::deque<CPostedMessage> CHeadlessTarget::Messages()
{
    std::lock_guard guard(m_lock);
    return m_messages;
}

size_t CHeadlessTarget::Count()
{
    std::lock_guard guard(m_lock);
    return m_nCount;
}
