/*
 * Finds a dialog's controls for the exchange and binds objects to them, marking the exchange
 * failed when either step fails.
 */
#include "framework/ui/CDataExchange.h"

#include "framework/ui/CWnd.h"

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* pCtl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!pCtl) {
        Fail();
        return nullptr;
    }
    return pCtl->GetSafeHwnd();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Already bound by an earlier exchange.
    if (rControl.GetSafeHwnd()) return;
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (hWnd && !rControl.SubclassWindow(hWnd)) pDX->Fail();
}
