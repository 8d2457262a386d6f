/*
 * Gives the desktop a message-swallowing handle and sounds its beep, or calls an installed hook in
 * place of the beep.
 */
#include "framework/ui/Desktop.h"

#include "framework/core/WindowHandle.h"
#include "framework/ui/TestHooks.h"

#include <QApplication>

namespace {
AFX_BEEP_HOOK g_hook;

// Messages to the desktop are accepted and go nowhere.
class CDesktopSink : public CMessageSink {
public:
    void QueueMessage(UINT, WPARAM, LPARAM) override {}
};
}

void AfxSetBeepHook(AFX_BEEP_HOOK hook)
{
    g_hook = std::move(hook);
}

HWND GetDesktopWindow()
{
    static CDesktopSink sink;
    // Registered once, on the first call; the sink is static too, so the handle's target outlives
    // that call.
    static HWND hWnd = AfxRegisterHandle(&sink);
    return hWnd;
}

BOOL MessageBeep(UINT uType)
{
    if (g_hook) g_hook(uType);
    else QApplication::beep();
    return TRUE;
}
