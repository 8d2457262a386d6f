#include "controls/CPercentProgressCtrl.h"

#include "controls/COffscreenDC.h"
#include "framework/ui/CPaintDC.h"
#include "framework/ui/Contrast.h"
#include "framework/ui/SysColor.h"

#include <algorithm>
#include <climits>

namespace {

// Truncates toward zero; a position far outside the range gives the nearest int.
int Truncate(double d)
{
    if (!(d > double(INT_MIN))) return INT_MIN;
    if (!(d < double(INT_MAX))) return INT_MAX;
    return int(d);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPercentProgressCtrl, CProgressCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

CPercentProgressCtrl::CPercentProgressCtrl()
    : m_nPos(0), m_nStep(1), m_nUpper(100), m_nLower(0), m_bShowPercent(TRUE), m_nFilledWidth(-1),
      m_crFill(GetSysColor(COLOR_HIGHLIGHT)), m_crEmpty(GetSysColor(COLOR_WINDOW)),
      m_crTextOnEmpty(GetSysColor(COLOR_HIGHLIGHT)), m_crTextOnFill(GetSysColor(COLOR_WINDOW))
{
    // The two colours serve as each other's text only on a light palette where they contrast
    // enough. Otherwise the text is the palette's: its highlighted text on the fill (darkened or
    // lightened until that reads) and its plain text on the rest.
    if (AfxIsDarkPalette() || AfxContrastRatio(m_crFill, m_crEmpty) < AFX_MIN_TEXT_CONTRAST) {
        m_crTextOnFill = GetSysColor(COLOR_HIGHLIGHTTEXT);
        m_crFill = AfxContrastingColor(m_crFill, m_crTextOnFill);
        m_crTextOnEmpty = AfxContrastingColor(GetSysColor(COLOR_WINDOWTEXT), m_crEmpty);
    }
}

CPercentProgressCtrl::~CPercentProgressCtrl() = default;

void CPercentProgressCtrl::ShowPercent(BOOL bShow)
{
    if (GetSafeHwnd() && bShow != m_bShowPercent) Invalidate(TRUE);
    m_bShowPercent = bShow;
}

void CPercentProgressCtrl::SetBarRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    // The control's own range is not drawn; assistive tools read the percentage from it.
    SetRange32(nLower, nUpper);
}

int CPercentProgressCtrl::SetBarPos(int nPos)
{
    if (!GetSafeHwnd()) return -1;
    int nOldPos = m_nPos;
    m_nPos = nPos;
    SetPos(nPos);
    CRect rc;
    GetClientRect(rc);
    int nWidth = rc.right - rc.left;
    // An empty range has no filled part.
    int w = 0;
    if (m_nLower < m_nUpper) w = Truncate((double(m_nPos) - m_nLower) / (double(m_nUpper) - m_nLower) * nWidth);
    if (w != m_nFilledWidth) {
        m_nFilledWidth = w;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return nOldPos;
}

BOOL CPercentProgressCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPercentProgressCtrl::OnPaint()
{
    if (m_nLower >= m_nUpper) {
        // No bar for an empty range: the paint still completes, showing the empty colour.
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, m_crEmpty);
        return;
    }
    CRect rc;
    GetClientRect(rc);
    double f = (double(m_nPos) - m_nLower) / (double(m_nUpper) - m_nLower);

    CPaintDC paintDC(this);
    COffscreenDC dc(&paintDC);
    CRect rcFilled(rc.left, rc.top, rc.left + Truncate((rc.right - rc.left) * f), rc.bottom);
    CRect rcEmpty(rcFilled.right, rc.top, rc.right, rc.bottom);
    dc.FillSolidRect(rcFilled, m_crFill);
    dc.FillSolidRect(rcEmpty, m_crEmpty);
    if (!m_bShowPercent) return;

    CString strText = m_strLabel;
    if (strText.IsEmpty()) strText.Format(u"%d%%", Truncate(f * 100.0));
    dc.SetBkMode(TRANSPARENT);
    // The same text twice, each part of it clipped to the colour area it lies on.
    int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rcFilled);
    dc.SetTextColor(m_crTextOnFill);
    dc.DrawText(strText, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.RestoreDC(nSaved);
    dc.IntersectClipRect(rcEmpty);
    dc.SetTextColor(m_crTextOnEmpty);
    dc.DrawText(strText, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CPercentProgressCtrl::OnSize(UINT nType, int cx, int cy)
{
    CProgressCtrl::OnSize(nType, cx, cy);
    m_nFilledWidth = -1;
}

LRESULT CPercentProgressCtrl::OnSetText(WPARAM, LPARAM lParam)
{
    LRESULT lResult = Default();
    CString strText(reinterpret_cast<LPCTSTR>(lParam));
    if (strText != m_strLabel) {
        m_strLabel = strText;
        Invalidate(TRUE);
    }
    return lResult;
}

LRESULT CPercentProgressCtrl::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* pszBuffer = reinterpret_cast<LPTSTR>(lParam);
    if (!pszBuffer || wParam == 0) return 0;
    int n = std::min(m_strLabel.GetLength(), int(wParam) - 1);
    for (int i = 0; i < n; ++i) pszBuffer[i] = m_strLabel[i];
    pszBuffer[n] = 0;
    return n;
}
