#pragma once
// The "File Merge" dialog: picks a chip set's header chip and a destination folder, shows the chip
// total and the output name, and runs the merge worker with a percentage bar until it reports back.

#include "res/Resource.h"

#include "chips/CDigestCheck.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "chips/RecoverySet.h"
#include "dialogs/CTransferDlg.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

#include <memory>

// The rebuild before a merge beside recovery chips reports by these: progress wParam = stripes
// done so far, lParam = stripes in one pass over the set; done carries nothing, the run's
// result waits in the dialog's shared state.
constexpr UINT WM_MERGE_REBUILD_PROGRESS = WM_USER + 102;
constexpr UINT WM_MERGE_REBUILD_DONE = WM_USER + 103;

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
    LRESULT OnRebuildProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnRebuildDone(WPARAM wParam, LPARAM lParam);

    // While the rebuild runs, Close, Esc and the close box ask the cancel question; otherwise as
    // for any run.
    BOOL KeepOpenForWorker() override;

    DECLARE_MESSAGE_MAP()

private:
    // Installs a check of the chips against this program's list beside the set, when there is
    // one, for the run about to start.
    void CheckAgainstList(const CString& strBase, const CHIPSET& set, UINT nTotal);

    // The last checks before a run: the fit of the worker's inputs, then each chip's kind and
    // size. FALSE, having said why, when one fails; after a bad total the dialog has ended.
    BOOL FitMergeInputs(const CString& strTarget, const CString& strBase, UINT nTotal);
    BOOL CheckSetBeforeRun(const CString& strBase, UINT nTotal, CHIPSET& set);

    // A Merge whose set has recovery chips: the set as they describe it is checked at once, and
    // a set they can make whole is rebuilt off this thread, then joined. FALSE when the recovery
    // chips are no help (none is valid): the ordinary merge goes on.
    BOOL MergeByRecovery(const CString& strChosen, const CString& strFolder);
    // The join of a set the rebuild has made whole, each chip checked by the recovery chips' digest.
    void JoinRebuiltSet(const RECOVERYSCAN& scan);
    // Installs the check of each chip against the digest its recovery chips give; FALSE when its
    // threads could not start.
    BOOL CheckAgainstRecovery(const CString& strBase, const CHIPSET& set, const RECOVERYHEADER& header);
    // A box naming the chips the recovery chips cannot rebuild, and how many of them are good.
    void RefuseTooFewRecovery(const RECOVERYSCAN& scan);

    // The digest check of the run: against the list beside the set, or the recovery chips.
    std::unique_ptr<CDigestCheck> m_pListCheck;

    struct REBUILDRUN;
    static UINT RebuildThreadProc(LPVOID pParam);
    // The rebuild that runs, shared with its thread; null when none does.
    std::shared_ptr<REBUILDRUN> m_pRebuild;
    // The Merge the rebuild leads to: the chosen file, the folder, and the user's leave to replace.
    CString m_strRebuildChosen;
    CString m_strRebuildFolder;
    BOOL m_bRebuildMayReplace = FALSE;
    int m_nRebuildRange = 0;  // the bar's range while the rebuild runs

    // Reads the header chip of the chosen file P, after checking P; FALSE, having said why, when
    // P or its header chip is not a regular file that opens. A bad count still comes back.
    BOOL ReadHeaderChipOf(const CString& strChosen, HEADERCHIP& header);
    // The end of a Merge refused for a bad header chip: the message, then the dialog ends.
    void EndForBadHeaderChip();

    CString m_strInitialHeaderChip;
};
