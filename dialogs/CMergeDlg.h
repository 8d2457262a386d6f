#pragma once
// The "File Merge" dialog: picks a chip set's header chip and a destination folder, shows the chip
// total and the output name, and runs the merge worker with a percentage bar until it reports back.

#include "res/Resource.h"

#include "controls/CPercentProgressCtrl.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

class CMergeDlg : public CDialog {
public:
    explicit CMergeDlg(CWnd* pParent = nullptr);
    ~CMergeDlg() override;

    enum { IDD = IDD_MERGE };

    CButton m_btnBrowseFolder;
    CButton m_btnBrowseHeader;
    CButton m_btnMerge;
    CButton m_btnClose;
    CStatic m_stcHeaderPrompt;
    CStatic m_stcFolderPrompt;
    CStatic m_stcNamePrompt;
    CButton m_grpSource;
    CButton m_grpDestination;
    CStatic m_stcTotalPrompt;
    CPercentProgressCtrl m_progress;
    CEdit m_editHeaderChip;

    // A header chip to choose when the dialog opens, as if picked (a file dropped on the main
    // window): its chip total and name are read at once.
    void SetInitialHeaderChip(const CString& strPath) { m_strInitialHeaderChip = strPath; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    void OnMerge();
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnBrowseHeaderChip();
    void OnBrowseFolder();
    void OnChangeHeaderChip();
    void OnClose();
    LRESULT OnMergeProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnMergeDone(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Back to idle after a merge that did not finish: buttons enabled, the bar idle.
    void ReEnable();
    // Asks whether to cancel the running merge and, on Yes, asks the worker to stop.
    void ConfirmCancel();
    // Shows a refusal and moves the focus to the control concerned.
    void Refuse(UINT nIDPrompt, int nIDFocus);
    void RefusePath(const CString& strPath, int nIDFocus);

    CString m_strInitialHeaderChip;
};
