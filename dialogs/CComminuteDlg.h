#pragma once
// The "File Comminute" dialog: picks a source file, a chip size in MiB and a destination folder,
// checks them, and runs the split worker with a percentage bar until it reports back. Beside the
// set it writes what the Setting menu chose: the checksum list NAME.sha256, hashed from the source
// behind the copy, and recovery chips.

#include "res/Resource.h"

#include "chips/CChipSetHasher.h"
#include "chips/RecoveryWriter.h"
#include "dialogs/CTransferDlg.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/CStatic.h"

#include <memory>
#include <thread>

// What a split writes beside its set.
struct SPLITOPTIONS {
    BOOL bChecksumList = TRUE;  // NAME.sha256, in the format of sha256sum
    UINT nRecoveryChips = 0;    // NAME.R01 …; 0 for none
};

// The checksums of a finished split are done: wParam TRUE when they all were made. lParam 0.
constexpr UINT WM_COMMINUTE_HASHED = WM_USER + 202;

class CComminuteDlg : public CTransferDlg {
public:
    // pTexts: the loaded language file, or null when none is loaded.
    explicit CComminuteDlg(CIniReader* pTexts = nullptr, const SPLITOPTIONS& options = {}, CWnd* pParent = nullptr);
    ~CComminuteDlg() override;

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

    void OnBrowseSource();
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    LRESULT OnComminuteProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnComminuteDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnChecksumsDone(WPARAM wParam, LPARAM lParam);
    // While the checksums of a finished copy are made, a request to close asks whether to cancel
    // them; Yes stops them, and no list is written.
    BOOL KeepOpenForWorker() override;

    DECLARE_MESSAGE_MAP()

private:
    // Writes the list of the finished set and ends the dialog as a finished run does; a list
    // that cannot be written is said in a box of its own: the set itself is complete.
    void WriteChecksumList();
    // The set is complete but has no list: strText says why, and the dialog ends.
    void EndWithoutList(const CString& strText);
    // The hasher and the recovery writer of the run that ended are let go.
    void ReleaseRunHelpers();

    SPLITOPTIONS m_options;
    CString m_strInitialSource;
    // The run's helpers: its recovery writer (g_pComminuteRecovery while the worker lives), the
    // hasher of its list and the thread that waits for the hasher once the copy is done.
    std::unique_ptr<CRecoveryWriter> m_pRecovery;
    std::unique_ptr<CChipSetHasher> m_pHasher;
    std::thread m_hashWait;
    CHIPDIGESTS m_digests;       // the hasher's result, the waiting thread's until it posts
    WORKERFAILURE m_hashFailure;
    BOOL m_bHashing = FALSE;     // the copy is done and its checksums are being made
    BOOL m_bHashCanceled = FALSE;  // the user stopped them
    CString m_strFolder;
    CString m_strSetName;        // NAME
    UINT m_nListMode = 0;        // the source's permission bits
};
