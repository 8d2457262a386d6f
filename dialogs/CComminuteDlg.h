#pragma once
// The "File Comminute" dialog: picks a source file, a chip size in MiB and a destination folder,
// checks them, and runs the split worker with a percentage bar until it reports back.

#include "res/Resource.h"

#include "controls/CPercentProgressCtrl.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

class CComminuteDlg : public CDialog {
public:
    explicit CComminuteDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_COMMINUTE };

    CButton m_btnBrowseSource;
    CButton m_btnBrowseFolder;
    CComboBox m_cboUnit;
    CEdit m_editChipSize;
    CButton m_grpDestination;
    CStatic m_stcFilesTotal;
    CStatic m_stcFilesSize;
    CStatic m_stcSourcePrompt;
    CStatic m_stcFolderPrompt;
    CButton m_grpSource;
    CButton m_btnClose;
    CButton m_btnComminute;
    CPercentProgressCtrl m_progress;
    CEdit m_editSource;

    // A source to show when the dialog opens, as if picked (a file dropped on the main window).
    void SetInitialSource(const CString& strPath) { m_strInitialSource = strPath; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnBrowseSource();
    void OnBrowseFolder();
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnClose();
    LRESULT OnComminuteProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnComminuteDone(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Back to the ready state after a run that did not finish: inputs enabled, the bar idle.
    void RestoreForAnotherAttempt();
    // Asks whether to cancel the running split and, on Yes, asks the worker to stop.
    void ConfirmCancel();
    // Shows a refusal and moves the focus to the control concerned.
    void Refuse(UINT nIDPrompt, int nIDFocus);
    void RefusePath(const CString& strPath, int nIDFocus);

    CString m_strInitialSource;
};
