/*
 * Keeps a process-wide table of window classes behind one mutex. Registering first looks for an
 * entry with equal attributes and adds one only when there is none; lookup compares names in turn
 * and falls back to default attributes.
 */
#include "framework/ui/WndClass.h"

#include "framework/core/CString.h"
#include "framework/ui/CWndPeer.h"

#include <deque>
#include <mutex>

namespace {
struct Registered {
    CString strName;
    AFX_WNDCLASS_INFO info;
};
// A deque leaves existing elements in place on push_back, so name pointers handed out earlier stay
// valid as the table grows.
std::deque<Registered>& Classes()
{
    static std::deque<Registered> classes;
    return classes;
}
std::mutex g_lock;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    std::lock_guard guard(g_lock);
    for (const auto& c : Classes())
        if (c.info.nClassStyle == nClassStyle && c.info.hCursor == hCursor &&
            c.info.hbrBackground == hbrBackground && c.info.hIcon == hIcon)
            return c.strName;
    Registered r;
    // The table size makes each name unique: the first class with style 8 is Afx:0:8, and a second
    // with that style is Afx:1:8.
    r.strName.Format(u"Afx:%x:%x", unsigned(Classes().size()), nClassStyle);
    r.info = {nClassStyle, hCursor, hbrBackground, hIcon};
    Classes().push_back(r);
    return Classes().back().strName;
}

AFX_WNDCLASS_INFO AfxLookupWndClass(LPCWSTR lpszClassName)
{
    std::lock_guard guard(g_lock);
    if (lpszClassName && !IS_INTRESOURCE(lpszClassName))
        for (const auto& c : Classes())
            if (c.strName == lpszClassName) return c.info;
    // The framework's default window class: double clicks, the arrow, no background.
    return AFX_WNDCLASS_INFO{CS_DBLCLKS, nullptr, nullptr, nullptr};
}
