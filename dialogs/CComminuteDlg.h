#pragma once
// The "File Comminute" dialog: picks a source file, a chip size in MiB and a destination folder,
// checks them, and runs the split worker with a percentage bar until it reports back.

#include "res/Resource.h"

#include "dialogs/CTransferDlg.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

class CComminuteDlg : public CTransferDlg {
public:
    // pTexts: the loaded language file, or null when none is loaded.
    explicit CComminuteDlg(CIniReader* pTexts = nullptr, CWnd* pParent = nullptr);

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

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnBrowseSource();
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    LRESULT OnComminuteProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnComminuteDone(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
