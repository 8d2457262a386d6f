#pragma once
// Dialogs built from a registered template. DoModal disables the owner (the main window when no
// parent is given), builds the window and its controls, sends WM_INITDIALOG, runs a nested message
// loop until EndDialog, re-enables the owner, destroys the window and returns the EndDialog code.
// Enter clicks the default button (or the push button that has the focus), Esc and the close box
// come as IDCANCEL (the close box through WM_CLOSE).

#include "framework/ui/CDataExchange.h"
#include "framework/ui/CWnd.h"

class QEventLoop;
struct AFX_DLGTEMPLATE;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // -1 when the template is missing or the window could not be made.
    virtual INT_PTR DoModal();
    // Ends the modal loop; DoModal then returns nResult.
    void EndDialog(int nResult);
    // TRUE while DoModal runs and EndDialog has not been called.
    virtual BOOL ContinueModal() { return m_bContinueModal; }

    // Moves the focus to a control as the dialog's keyboard handling does (an edit gets its text
    // selected).
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The window a modal window of pParent is owned by: pParent's top-level window, or the main
    // window when there is no parent.
    static CWnd* GetSafeOwner(CWnd* pParent);

    // Runs DoDataExchange; FALSE when an exchange failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Called by WM_INITDIALOG once the controls exist. The base binds the controls (UpdateData
    // FALSE) and returns TRUE, which gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();

protected:
    // IDOK: UpdateData, then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    // WM_CLOSE becomes IDCANCEL; WM_NEXTDLGCTL moves the focus (wParam a handle when lParam is
    // TRUE, else 0 for the next tab stop and anything else for the previous one).
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;

    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(const AFX_DLGTEMPLATE& tmpl, CWnd* pOwner);
    int m_nModalResult = -1;
    BOOL m_bContinueModal = FALSE;
    QEventLoop* m_pModalLoop = nullptr;
};
