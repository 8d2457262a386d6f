#pragma once
// The "File Merge" dialog: picks a chip set's header chip and a destination folder, shows the chip
// total and the output name, and runs the merge worker with a percentage bar until it reports back.

#include "res/Resource.h"

#include "chips/CDigestCheck.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "dialogs/CTransferDlg.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

#include <memory>

class CMergeDlg : public CTransferDlg {
public:
    // pTexts: the loaded language file, or null when none is loaded.
    explicit CMergeDlg(CIniReader* pTexts = nullptr, CWnd* pParent = nullptr);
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

    void OnMerge();
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnBrowseHeaderChip();
    void OnChangeHeaderChip();
    LRESULT OnMergeProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnMergeDone(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Installs a check of the chips against this program's list beside the set, when there is
    // one, for the run about to start.
    void CheckAgainstList(const CString& strBase, const CHIPSET& set, UINT nTotal);

    std::unique_ptr<CDigestCheck> m_pListCheck;
    // Reads the header chip of the chosen file P, after checking P; FALSE, having said why, when
    // P or its header chip is not a regular file that opens. A bad count still comes back.
    BOOL ReadHeaderChipOf(const CString& strChosen, HEADERCHIP& header);
    // The end of a Merge refused for a bad header chip: the message, then the dialog ends.
    void EndForBadHeaderChip();

    CString m_strInitialHeaderChip;
};
