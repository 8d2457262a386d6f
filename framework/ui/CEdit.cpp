/*
 * Gives the edit its widget and makes WM_SETTEXT notify the parent even if the text does not
 * change.
 */
#include "framework/ui/CEdit.h"

#include "framework/ui/DialogItems.h"

QWidget* CEdit::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(WC_EDIT, DWORD(cs.style), nullptr, pParent);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETTEXT) return CWnd::DefWindowProc(message, wParam, lParam);
    // The widget reports a change of text itself; an unchanged text is reported here.
    BOOL bSame = GetWindowText() == CString(reinterpret_cast<LPCWSTR>(lParam));
    // The old and new texts are compared before this call, since afterwards they would be equal.
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    if (bSame) {
        // An edit without a parent has nobody to notify.
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(EN_CHANGE)), reinterpret_cast<LPARAM>(m_hWnd));
    }
    return r;
}
