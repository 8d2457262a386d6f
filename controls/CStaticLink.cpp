#include "controls/CStaticLink.h"

#include "framework/ui/Accessibility.h"
#include "framework/ui/CGdiObject.h"
#include "framework/ui/Contrast.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Module.h"
#include "framework/ui/SysColor.h"

COLORREF g_crLinkUnvisited = RGB(0, 0, 255);
COLORREF g_crLinkVisited = RGB(128, 0, 128);
HCURSOR g_hLinkCursor = nullptr;
BOOL g_bLinkCursorTried = FALSE;

namespace {
constexpr UINT IDC_LINK_HAND_FALLBACK = 106;
}

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
    ON_WM_NCHITTEST()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CStaticLink::CStaticLink(LPCTSTR lpText, BOOL bDeleteOnDestroy)
    : m_strLink(lpText), m_crText(g_crLinkUnvisited), m_bAutoDelete(bDeleteOnDestroy)
{
}

CStaticLink::~CStaticLink()
{
    if (m_fontLink.GetSafeHandle()) m_fontLink.DeleteObject();
}

// Without SS_NOTIFY a static lets the mouse through to its parent; a link wants it.
LRESULT CStaticLink::OnNcHitTest(CPoint)
{
    return HTCLIENT;
}

HBRUSH CStaticLink::CtlColor(CDC* pDC, UINT)
{
    // Icons, bitmaps, frames and the simple text kinds keep the parent's colouring.
    if ((GetStyle() & 0xFF) > SS_RIGHT) return nullptr;
    if (!m_fontLink.GetSafeHandle()) {
        // The control's own font, underlined; made once and kept.
        if (CFont* pFont = GetFont()) {
            LOGFONTW lf;
            pFont->GetObject(sizeof(lf), &lf);
            lf.lfUnderline = TRUE;
            m_fontLink.CreateFontIndirect(&lf);
        }
    }
    if (m_fontLink.GetSafeHandle()) pDC->SelectObject(&m_fontLink);
    // The text lies on the dialog's face; where the link colours do not read on it (a dark
    // palette), the desktop's own link colours do.
    const int nRole = m_crText == g_crLinkVisited ? COLOR_HOTLIGHTVISITED : COLOR_HOTLIGHT;
    pDC->SetTextColor(AfxLegibleTextColor(m_crText, nRole, GetSysColor(COLOR_BTNFACE)));
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)GetStockObject(NULL_BRUSH);
}

void CStaticLink::OnLButtonUp(UINT, CPoint)
{
    if (m_strLink.IsEmpty()) m_strLink = GetWindowText();
    if (m_strLink.IsEmpty()) return;
    HINSTANCE hResult = m_strLink.Launch();
    if (UINT_PTR(hResult) > 32) {
        m_crText = g_crLinkVisited;
        InvalidateRect(nullptr, TRUE);
    } else {
        MessageBeep(0);
    }
}

BOOL CStaticLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!g_hLinkCursor) {
        if (g_bLinkCursorTried) return FALSE;
        WCHAR szPath[MAX_PATH];
        GetWindowsDirectoryW(szPath, MAX_PATH);
        CString strModule = CString(szPath) + u"\\winhlp32.exe";
        if (HMODULE hModule = LoadLibraryW(strModule)) {
            g_hLinkCursor = CopyIcon(LoadCursorW(hModule, MAKEINTRESOURCE(IDC_LINK_HAND_FALLBACK)));
            FreeLibrary(hModule);
        }
        g_bLinkCursorTried = TRUE;
        if (!g_hLinkCursor) return FALSE;
    }
    SetCursor(g_hLinkCursor);
    return TRUE;
}

// A screen reader hears a link it can follow, not a label.
void CStaticLink::PreSubclassWindow()
{
    AfxSetAccessibleLink(m_hWnd);
}

void CStaticLink::PostNcDestroy()
{
    if (m_bAutoDelete) delete this;
}
