/*
 * Forces WS_CHILD on the label and builds its widget from the style alone; the text goes only to
 * CreateEx.
 */
#include "framework/ui/CStatic.h"

#include "framework/ui/DialogItems.h"
#include "framework/ui/DialogTemplate.h"

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, WC_STATIC, lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CStatic::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(WC_STATIC, DWORD(cs.style), nullptr, pParent);
}
