#pragma once
// Dialog data exchange: DoDataExchange runs the DDX_ routines in one direction, into the
// controls (bSaveAndValidate FALSE) or out of them (TRUE).

#include "framework/ui/UserDefs.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control nIDC of the dialog; null, and the exchange failed, when there is none.
    HWND PrepareCtrl(int nIDC);
    // Marks the exchange as failed; UpdateData then returns FALSE.
    void Fail() { m_bFailed = TRUE; }
    BOOL HasFailed() const { return m_bFailed; }

private:
    BOOL m_bFailed = FALSE;
};

// Binds rControl to the dialog's control nIDC the first time, in either direction: the object then
// receives the control's messages (SubclassWindow).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
