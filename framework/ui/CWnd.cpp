/*
 * Turns messages into calls on window objects and carries out window operations on the Qt widget
 * behind each handle. An object holds only its handle; the widget, style, ID, icons, fonts and
 * timers are reached through the peer, looked up again on each use, so calls on a window that has
 * ended do nothing or return zero. A message runs from SendMessage or a Qt event through the
 * peer's Dispatch to WindowProc, then to a message map entry or, failing that, to DefWindowProc.
 * Dispatch also records the message being handled, and Default and DefWindowProc need that record
 * to pass a Qt event on to its widget.
 */
#include "framework/ui/CWnd.h"

#include "framework/ui/CFont.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/GdiImpl.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/MenuImpl.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QGroupBox>
#include <QWidget>
#include <climits>

// The map adds no entries of its own, so a plain CWnd, such as the wrapper a peer makes for an
// unattached window, leaves its messages to DefWindowProc.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // A temporary wrapper belongs to the peer, so its end must not end the window.
    if (m_bTemporary) return;
    if (CWndPeer* p = GetPeer(); p && p->Permanent() == this) {
        // The object goes before its window: the window ends with it, without calling back.
        p->DetachPermanent(false);
        // With the object detached, WM_DESTROY goes to a temporary wrapper, never to this
        // half-destroyed object.
        p->Destroy();
    }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    CWndPeer* p = CWndPeer::FromHandle(hWnd);
    // Wnd() makes the wrapper on first need and the peer owns it, so callers must not delete the
    // result.
    return p ? p->Wnd() : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    CWndPeer* p = CWndPeer::FromHandle(hWnd);
    return p ? p->Permanent() : nullptr;
}

CWndPeer* CWnd::GetPeer() const
{
    // The lookup by handle is what makes a stale object harmless to ask: once Destroy has
    // unregistered the handle there is no peer to find. Callers must test for null.
    return CWndPeer::FromHandle(m_hWnd);
}

QWidget* CWnd::GetPeerWidget() const
{
    CWndPeer* p = GetPeer();
    return p ? p->Widget() : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

QWidget* CWnd::CreatePeerWidget(const CREATESTRUCT&, QWidget* pParent)
{
    return new QWidget(pParent);
}

// Builds the widget, ties a peer and this object to it, then applies text, owner, geometry and
// state before sending WM_CREATE. The window is shown last, so children made by the WM_CREATE
// handler appear together with it.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    CREATESTRUCT cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = rect.left;
    cs.y = rect.top;
    // CREATESTRUCT wants a size, not edges: a rect of 10, 20, 110, 70 becomes position 10, 20 and
    // size 100 by 50.
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // The ID travels in hMenu, and the peer's constructor reads it back from there as m_nID.
    cs.hMenu = reinterpret_cast<HMENU>(std::uintptr_t(nID));
    cs.lpCreateParams = lpParam;
    // Nothing exists yet, so a refusal needs no cleanup, and whatever the override changes in cs
    // holds for all the steps below.
    if (!PreCreateWindow(cs)) return FALSE;

    // Only a child gets its Qt parent here. An owned window is given its owner further down
    // together with Qt::Window, without which Qt would embed it in the owner.
    QWidget* pParentWidget = (cs.style & WS_CHILD) && pParentWnd ? pParentWnd->GetPeerWidget() : nullptr;
    QWidget* pWidget = CreatePeerWidget(cs, pParentWidget);
    if (!pWidget) return FALSE;
    // The peer makes itself a QObject child of the widget, so Qt deletes it with the widget and no
    // one else may.
    auto* pPeer = new CWndPeer(pWidget, cs, AfxLookupWndClass(cs.lpszClass));
    pPeer->Attach(this);
    if (cs.lpszName) CWndPeer::SetWidgetText(pWidget, AfxToQString(cs.lpszName));
    if (!(cs.style & WS_CHILD) && pParentWnd && pParentWnd->GetPeerWidget()) {
        // An owned top-level window stays above its owner.
        pWidget->setParent(pParentWnd->GetPeerWidget(), pWidget->windowFlags() | Qt::Window);
    }
    // A size is applied only when both extents are positive. A rect of 30, 40, 30, 40 has none, so
    // the widget is just moved to 30, 40 and keeps its own size.
    if (cs.x != CW_USEDEFAULT && cs.cx > 0 && cs.cy > 0) pWidget->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    else if (cs.x != CW_USEDEFAULT && cs.x != 0) pWidget->move(cs.x, cs.y);
    pWidget->setEnabled(!(cs.style & WS_DISABLED));

    // The window is already attached, so the handler can use m_hWnd and create children. It gets a
    // pointer to the local cs, which must not be kept after the handler returns. Only -1 cancels
    // the creation; the default answer is 0.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (cs.style & WS_VISIBLE) pWidget->show();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    // WS_CHILD is forced here, so top-level windows have to go through CreateEx.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow()
{
    CWndPeer* p = GetPeer();
    // A second call finds no peer, as the first one unregistered the handle, and returns FALSE.
    if (!p) return FALSE;
    p->Destroy();
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    CWndPeer* p = CWndPeer::FromHandle(hWnd);
    // A window has at most one permanent object. A temporary wrapper does not count and gives way
    // to the new object.
    if (!p || p->Permanent()) return FALSE;
    p->Attach(this);
    PreSubclassWindow();
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* pCtl = pParent ? pParent->GetDlgItem(int(nID)) : nullptr;
    // GetDlgItem may return just a temporary wrapper, but its handle is all that is needed here.
    return pCtl ? SubclassWindow(pCtl->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    CWndPeer* p = GetPeer();
    if (!p || p->Permanent() != this) return nullptr;
    // Saved first, because DetachPermanent clears m_hWnd.
    HWND h = m_hWnd;
    // The window lives on, so the object hears nothing of an end.
    p->DetachPermanent(false);
    return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWndPeer* p = GetPeer();
    if (!p) return 0;
    // Runs the handler before returning, unlike PostMessage. An object that is not the one
    // attached to the window gets 0 and its message is dropped.
    if (p->Permanent() == this || p->Wnd() == this) return p->Dispatch(message, wParam, lParam);
    return 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // A mapped message skips the default handling altogether; a handler that wants it must call
    // Default itself.
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // WM_COMMAND is routed by command ID through OnCommand, so a map entry for WM_COMMAND itself
    // is not looked up here.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (pResult) *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
    if (!e) return FALSE;
    LRESULT r = e->pfn(this, wParam, lParam);
    if (pResult) *pResult = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the ID and the high word the notification code: wParam 0x000103E8 is code 1
    // from control 1000. A non-null lParam is the handle of the control that sent it.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (HWND hCtl = reinterpret_cast<HWND>(lParam)) {
        // Reflection needs an attached object, since a temporary wrapper is a plain CWnd whose
        // OnChildNotify declines. A child that returns TRUE keeps the command from this window's
        // routing.
        if (CWnd* pChild = FromHandlePermanent(hCtl); pChild && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    } else {
        nCode = CN_COMMAND;  // a menu command or an accelerator
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

// The peer's DetachPermanent calls this as its last use of the object, with m_hWnd already null,
// so an override must not count on a window.
void CWnd::PostNcDestroy()
{
}

LRESULT CWnd::Default()
{
    // The record is that of the innermost message in progress on this thread, with the arguments
    // it arrived with; changes a handler made to its own parameters are not seen. Outside a
    // handler there is none and the result is 0.
    AFX_CURRENT_MSG* cur = AfxGetCurrentMessage();
    if (!cur) return 0;
    return DefWindowProc(cur->message, cur->wParam, cur->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWndPeer* p = GetPeer();
    if (!p) return 0;
    AFX_CURRENT_MSG* cur = AfxGetCurrentMessage();
    // The event is handed on only for the very message it caused, on the same window, and once. A
    // message sent from inside a handler has its own record without an event and falls through to
    // the switch. The flag is set before the call so that a nested default cannot deliver the
    // event twice, and HandleMouse reads it afterwards to decide whether to accept the event.
    // Calling event() directly bypasses the peer's event filter, which would otherwise dispatch
    // the message again.
    if (cur && cur->pEvent && cur->message == message && cur->pWnd == this && !cur->bDefaultDone) {
        // The message came from a Qt event: its default handling is the widget's own.
        cur->bDefaultDone = true;
        static_cast<QObject*>(cur->pReceiver)->event(cur->pEvent);
        return 0;
    }
    QWidget* w = p->Widget();
    switch (message) {
    case WM_SETTEXT: {
        LPCWSTR psz = reinterpret_cast<LPCWSTR>(lParam);
        // Kept for widgets that show no text; GetWindowText answers from it for those.
        p->m_strText = psz;
        CWndPeer::SetWidgetText(w, AfxToQString(psz));
        return TRUE;
    }
    case WM_GETTEXT: {
        CString s = GetWindowText();
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        if (!buf || wParam == 0) return 0;
        // wParam counts the terminator too: with wParam 5, "Parcel" is cut to "Parc" plus the
        // zero, and 4 is returned.
        int n = std::min<int>(s.GetLength(), int(wParam) - 1);
        for (int i = 0; i < n; ++i) buf[i] = s[i];
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return GetWindowText().GetLength();
    case WM_CLOSE:
        // The peer dispatches WM_CLOSE without its Qt event, so closing ends up here. A handler
        // that does not call the default keeps the window open.
        DestroyWindow();
        return 0;
    case WM_NCHITTEST:
        // Plain statics and group boxes let the mouse through to their parent.
        if ((qobject_cast<QLabel*>(w) && !(p->m_dwStyle & SS_NOTIFY)) || qobject_cast<QGroupBox*>(w))
            return HTTRANSPARENT;
        return HTCLIENT;
    case WM_SETCURSOR:
        // FALSE makes the peer's HandleMouse fall back to the class cursor, or to none of its own.
        return FALSE;
    case WM_SETICON: {
        // The previous handle goes back to the caller and is not destroyed here. A small icon
        // reaches the widget only while no big one is set.
        HICON hPrev = wParam == ICON_BIG ? p->m_hIconBig : p->m_hIconSmall;
        (wParam == ICON_BIG ? p->m_hIconBig : p->m_hIconSmall) = reinterpret_cast<HICON>(lParam);
        if (HICON h = reinterpret_cast<HICON>(lParam); h && (wParam == ICON_BIG || !p->m_hIconBig))
            w->setWindowIcon(h->icon);
        return reinterpret_cast<LRESULT>(hPrev);
    }
    case WM_GETFONT:
        // A window that was given no font answers with a handle for its widget's own.
        if (!p->m_hFont || p->m_hFont == p->m_hOwnFont) {
            // One handle is made per window and refreshed in place when the widget's font has
            // changed, so handles given out earlier stay valid. The peer deletes it in its
            // destructor.
            if (!p->m_hOwnFont) {
                p->m_hOwnFont = AfxCreateFont(w->font());
            } else if (HGDIOBJ__* f = AfxGdiObject(p->m_hOwnFont); f->font != w->font()) {
                f->font = w->font();
                AfxDescribeFont(f->font, f->lf);
            }
            p->m_hFont = p->m_hOwnFont;
        }
        return reinterpret_cast<LRESULT>(p->m_hFont);
    case WM_SETFONT:
        // The handle is stored but not owned. After a null one, WM_GETFONT answers with the
        // widget's own font again.
        p->m_hFont = reinterpret_cast<HFONT>(wParam);
        if (AfxIsGdiObject(reinterpret_cast<HGDIOBJ>(p->m_hFont))) w->setFont(AfxGdiObject(p->m_hFont)->font);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Message reflection: the control that asks may choose its own colours (CtlColor); a
        // null brush leaves them to the default.
        CWnd* pChild = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        // The type of control is sent as its distance from the first of these messages:
        // WM_CTLCOLORSTATIC gives 6.
        return pChild ? pChild->SendMessage(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, LPARAM(message - WM_CTLCOLORMSGBOX)) : 0;
    }
    default:
        return 0;
    }
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    // Null becomes an empty string, as the WM_SETTEXT default uses the pointer unchecked.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : u""));
}

CString CWnd::GetWindowText() const
{
    // Reads the widget directly instead of sending WM_GETTEXT, whose default handling calls this
    // method.
    CWndPeer* p = GetPeer();
    if (!p) return CString();
    // Widgets that show no text of their own (a progress bar, a view) keep it for us.
    if (!CWndPeer::ShowsText(p->Widget())) return p->m_strText;
    return AfxFromQString(CWndPeer::WidgetText(p->Widget()));
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* p = GetDlgItem(nID)) p->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    CWnd* p = GetDlgItem(nID);
    rString = p ? p->GetWindowText() : CString();
    return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    // Set first, so that each early return reports failure; this is how a caller tells bad text
    // from a real "0". A missing child counts as empty text.
    if (lpTrans) *lpTrans = FALSE;
    CString s;
    GetDlgItemText(nID, s);
    int i = 0, n = s.GetLength();
    while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool bNeg = false;
    if (bSigned && i < n && s[i] == u'-') { bNeg = true; ++i; }
    // Empty text, blanks alone and a lone minus sign all fail here.
    if (i >= n) return 0;
    long long v = 0;
    for (; i < n; ++i) {
        if (s[i] < u'0' || s[i] > u'9') return 0;
        v = v * 10 + (s[i] - u'0');
        // Checked after every digit, so v stays far below the limit of long long however long the
        // text is.
        if (v > 0xFFFFFFFFLL) return 0;
    }
    if (bNeg) v = -v;
    // Tested after the sign is applied, so "-2147483648" passes as signed and "2147483648" does
    // not. A signed "-5" is returned as 4294967291, which the caller casts back to int.
    if (bSigned ? (v < INT_MIN || v > INT_MAX) : (v > UINT_MAX)) return 0;
    if (lpTrans) *lpTrans = TRUE;
    return UINT(v);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    // The same bits read differently: 4294967295 is written as "-1" when signed and in full when
    // not.
    if (bSigned) s.Format(u"%d", int(nValue));
    else s.Format(u"%u", nValue);
    SetDlgItemText(nID, s);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    QWidget* w = GetPeerWidget();
    if (!w) return FALSE;
    // The result is the earlier state, TRUE if the window was disabled. Qt also counts a widget as
    // disabled while an ancestor is.
    BOOL bWasDisabled = !w->isEnabled();
    w->setEnabled(bEnable != FALSE);
    if (CWndPeer* p = GetPeer()) p->m_dwStyle = bEnable ? (p->m_dwStyle & ~WS_DISABLED) : (p->m_dwStyle | WS_DISABLED);
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = GetPeerWidget();
    return w && w->isEnabled();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = GetPeerWidget();
    if (!w) return FALSE;
    BOOL bWasVisible = w->isVisible();
    // Any command other than SW_HIDE is a plain show.
    if (nCmdShow == SW_HIDE) w->hide();
    else w->show();
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = GetPeerWidget();
    return w && w->isVisible();
}

DWORD CWnd::GetStyle() const
{
    CWndPeer* p = GetPeer();
    if (!p) return 0;
    // These two bits are taken from the widget, since Qt can change its state without the stored
    // style being updated.
    DWORD s = p->m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (p->Widget()->isVisible()) s |= WS_VISIBLE;
    if (!p->Widget()->isEnabled()) s |= WS_DISABLED;
    return s;
}

DWORD CWnd::GetExStyle() const
{
    CWndPeer* p = GetPeer();
    return p ? p->m_dwExStyle : 0;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    QWidget* w = GetPeerWidget();
    *lpRect = RECT{0, 0, w ? w->width() : 0, w ? w->height() : 0};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (QWidget* w = GetPeerWidget()) w->setGeometry(x, y, nWidth, nHeight);
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    QWidget* w = GetPeerWidget();
    if (!w) return;
    // RECT edges are exclusive and QRect takes a size, so 10, 10, 20, 30 means 10 by 20 pixels.
    // update() only schedules the painting.
    if (lpRect) w->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    else w->update();
}

void CWnd::UpdateWindow()
{
    // Qt paints pending updates of a visible widget when asked to repaint now.
    if (QWidget* w = GetPeerWidget(); w && w->isVisible()) QApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN, UINT flags)
{
    QWidget* w = GetPeerWidget();
    if (!w) return FALSE;
    QRect r = lpRectUpdate ? QRect(lpRectUpdate->left, lpRectUpdate->top, lpRectUpdate->right - lpRectUpdate->left,
                                   lpRectUpdate->bottom - lpRectUpdate->top)
                           : w->rect();
    // RDW_UPDATENOW wins when both flags are set, as in the default arguments, and paints before
    // returning.
    if (flags & RDW_UPDATENOW) w->repaint(r);
    else if (flags & RDW_INVALIDATE) w->update(r);
    return TRUE;
}

CWnd* CWnd::GetParent() const
{
    QWidget* w = GetPeerWidget();
    if (!w) return nullptr;
    // Widgets without a live peer are skipped, so Qt's own containers in between stay unseen. For
    // an owned top-level window this finds its owner, which is its Qt parent.
    for (QWidget* pw = w->parentWidget(); pw; pw = pw->parentWidget())
        if (CWndPeer* p = CWndPeer::FromWidget(pw)) return p->Wnd();
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    QWidget* w = GetPeerWidget();
    if (!w) return nullptr;
    // Owned top-level windows are Qt children too, so the WS_CHILD test keeps them from matching
    // by ID. With duplicate IDs the first child found wins.
    for (QWidget* pChild : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (CWndPeer* p = CWndPeer::FromWidget(pChild); p && p->m_nID == UINT(nID) && (p->m_dwStyle & WS_CHILD))
            return p->Wnd();
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    CWndPeer* p = GetPeer();
    return p ? int(p->m_nID) : 0;
}

CWnd* CWnd::SetFocus()
{
    // Read before the focus moves, or the old window would be lost.
    CWnd* pOld = GetFocus();
    if (QWidget* w = GetPeerWidget()) w->setFocus(Qt::OtherFocusReason);
    return pOld;
}

CWnd* CWnd::GetFocus()
{
    // Focus may sit on an inner widget that has no peer, so the search climbs to the nearest
    // ancestor that has one.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (CWndPeer* p = CWndPeer::FromWidget(w)) return p->Wnd();
    return nullptr;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    CWndPeer* p = GetPeer();
    return p ? (bBigIcon ? p->m_hIconBig : p->m_hIconSmall) : nullptr;
}

CFont* CWnd::GetFont() const
{
    // Goes through WM_GETFONT so that a class mapping that message decides the answer; the cast is
    // needed because SendMessage is not const.
    return CFont::FromHandle(reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    CWndPeer* p = GetPeer();
    // The peer maps nIDEvent to a Qt timer ID, so the IDs need to be unique only within one
    // window.
    return p ? p->SetTimer(nIDEvent, nElapse) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    CWndPeer* p = GetPeer();
    return p ? p->KillTimer(nIDEvent) : FALSE;
}

CMenu* CWnd::GetMenu() const
{
    CWndPeer* p = GetPeer();
    return p ? CMenu::FromHandle(p->m_hMenu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return AfxSetWindowMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

void CWnd::DrawMenuBar()
{
    if (CWndPeer* p = GetPeer()) AfxRefreshMenuBar(p->m_hMenu);
}
