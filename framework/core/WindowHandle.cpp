/*
 * Maps window handles to the sinks behind them, in one process-wide table under one mutex. Posting
 * looks the handle up and queues the message while the lock is still held, so unregistering waits
 * for a post in progress, and a later post no longer finds the sink.
 */
#include "framework/core/WindowHandle.h"

#include <mutex>
#include <unordered_map>

namespace {
struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, CMessageSink*> sinks;
    std::uintptr_t nNext = 0x10000;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}
}

HWND AfxRegisterHandle(CMessageSink* pSink)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    // Numbers go up by 4 (0x10000, 0x10004, ...) and none is given back, so a stale handle finds
    // nothing rather than a newer window.
    std::uintptr_t h = t.nNext;
    t.nNext += 4;
    t.sinks.emplace(h, pSink);
    return reinterpret_cast<HWND>(h);
}

void AfxUnregisterHandle(HWND hWnd)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    t.sinks.erase(reinterpret_cast<std::uintptr_t>(hWnd));
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.sinks.find(reinterpret_cast<std::uintptr_t>(hWnd));
    if (it == t.sinks.end()) return FALSE;
    // The mutex is not recursive: a sink that called back into this table from here would
    // deadlock.
    it->second->QueueMessage(message, wParam, lParam);
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    return t.sinks.count(reinterpret_cast<std::uintptr_t>(hWnd)) != 0;
}

CMessageSink* AfxLookupHandle(HWND hWnd)
{
    HandleTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.sinks.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == t.sinks.end() ? nullptr : it->second;
}
