/*
 * Brackets a window's paint: the CPaintDC constructor attaches the DC that BeginPaint makes, the
 * destructor ends it through EndPaint, and m_ps carries the handle between them.
 */
#include "framework/ui/CPaintDC.h"

#include "framework/ui/CGdiObject.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/GdiImpl.h"

#include <QPaintEvent>

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    *lpPaint = PAINTSTRUCT{nullptr, FALSE, RECT{0, 0, 0, 0}};
    CWndPeer* p = CWndPeer::FromHandle(hWnd);
    if (!p) return nullptr;
    QRect rc;
    AFX_CURRENT_MSG* cur = AfxGetCurrentMessage();
    if (cur && cur->message == WM_PAINT && cur->pWnd && cur->pWnd->m_hWnd == hWnd && cur->pEvent &&
        cur->pEvent->type() == QEvent::Paint)
        rc = static_cast<QPaintEvent*>(cur->pEvent)->rect();
    lpPaint->hdc = AfxCreateWidgetDC(p->Widget(), rc);
    // QRect::right() is one less than left plus width, so the exclusive RECT edges come from the
    // width: left 10 and width 5 give right 15.
    lpPaint->rcPaint = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
    return lpPaint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint || !lpPaint->hdc) return FALSE;
    // Qt takes the area as painted once the paint event is over; here only the drawing ends.
    AfxDeleteDC(lpPaint->hdc);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    Attach(BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // Detach first, so that the object no longer holds the handle EndPaint deletes.
    Detach();
    EndPaint(m_hWnd, &m_ps);
}
