#include "app/CTitleView.h"

#include "framework/ui/CPaintDC.h"
#include "framework/ui/Contrast.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/SysColor.h"
#include "framework/ui/WndClass.h"

BEGIN_MESSAGE_MAP(CTitleView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTitleView::CTitleView() = default;

CTitleView::~CTitleView() = default;

BOOL CTitleView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    // The whole view is repainted on every resize, so the title stays centred.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    return TRUE;
}

void CTitleView::OnPaint()
{
    CPaintDC dc(this);
    // Navy on a light window; the window's own text colour where navy would not read.
    dc.SetTextColor(AfxLegibleTextColor(RGB(0, 0, 128), COLOR_WINDOWTEXT, GetSysColor(COLOR_WINDOW)));
    dc.SetBkMode(TRANSPARENT);
    CRect rect;
    GetClientRect(&rect);
    dc.DrawText(u"Tarvex for File", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
