#include "framework/ui/CProgressCtrl.h"

#include "framework/ui/DialogItems.h"
#include "framework/ui/DialogTemplate.h"

#include <QProgressBar>

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, PROGRESS_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(PROGRESS_CLASS, DWORD(cs.style), nullptr, pParent);
}

