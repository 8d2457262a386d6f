#include "framework/ui/CProgressCtrl.h"

#include "framework/ui/DialogItems.h"
#include "framework/ui/DialogTemplate.h"

#include <QProgressBar>

namespace {
QProgressBar* Bar(const CWnd* pWnd)
{
    return qobject_cast<QProgressBar*>(pWnd->GetPeerWidget());
}
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, PROGRESS_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(PROGRESS_CLASS, DWORD(cs.style), nullptr, pParent);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    if (QProgressBar* p = Bar(this)) p->setRange(nLower, nUpper);
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* p = Bar(this);
    if (!p) return 0;
    int nOld = p->value() < p->minimum() ? p->minimum() : p->value();
    p->setValue(nPos);
    return nOld;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* p = Bar(this);
    return p ? (p->value() < p->minimum() ? p->minimum() : p->value()) : 0;
}
