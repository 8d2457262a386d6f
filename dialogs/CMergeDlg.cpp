#include "dialogs/CMergeDlg.h"

#include "chips/OwnList.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/WorkerInputs.h"
#include "dialogs/MessageText.h"
#include "framework/core/FileStatus.h"
#include "framework/ui/AfxMessageBox.h"

namespace {
// After a merge that did not finish: where its incomplete output is, if it kept one.
CString PartialOutputNote(const WORKERKIND& worker)
{
    const CString strPartial = worker.failure.GetPartialPath();
    return strPartial.IsEmpty() ? CString() : LoadMessageText(IDP_PARTIAL_OUTPUT_KEPT, strPartial);
}

const CTransferDlg::TRANSFERKIND g_merge = {
    g_mergeWorker,
    IDP_CONFIRM_CANCEL_MERGE,
    IDP_MERGE_FINISHED,
    IDP_MERGE_CANCELED,
    IDP_OPEN_CHIP_FAILED,
    IDP_MERGE_IO_FAILED,
    PartialOutputNote,
};
}

BEGIN_MESSAGE_MAP(CMergeDlg, CTransferDlg)
    ON_BN_CLICKED(IDOK, OnMerge)
    ON_WM_LBUTTONDBLCLK()
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, OnBrowseHeaderChip)
    ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder)
    ON_EN_CHANGE(IDC_EDIT_HEADER_CHIP, OnChangeHeaderChip)
    ON_MESSAGE(WM_MERGE_PROGRESS, OnMergeProgress)
    ON_MESSAGE(WM_MERGE_DONE, OnMergeDone)
END_MESSAGE_MAP()

CMergeDlg::CMergeDlg(CIniReader* pTexts, CWnd* pParent) : CTransferDlg(IDD, g_merge, pTexts, pParent)
{
}

CMergeDlg::~CMergeDlg() = default;

void CMergeDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BROWSE_FOLDER, m_btnBrowseFolder);
    DDX_Control(pDX, IDC_BROWSE_SOURCE, m_btnBrowseHeader);
    DDX_Control(pDX, IDOK, m_btnMerge);
    DDX_Control(pDX, IDCANCEL, m_btnClose);
    DDX_Control(pDX, IDC_STATIC_HEADER_PROMPT, m_stcHeaderPrompt);
    DDX_Control(pDX, IDC_STATIC_MERGE_FOLDER_PROMPT, m_stcFolderPrompt);
    DDX_Control(pDX, IDC_STATIC_NAME_PROMPT, m_stcNamePrompt);
    DDX_Control(pDX, IDC_GROUP_MERGE_SOURCE, m_grpSource);
    DDX_Control(pDX, IDC_GROUP_MERGE_DESTINATION, m_grpDestination);
    DDX_Control(pDX, IDC_STATIC_CHIP_TOTAL_PROMPT, m_stcTotalPrompt);
    DDX_Control(pDX, IDC_PROGRESS_MERGE, m_progress);
    DDX_Control(pDX, IDC_EDIT_HEADER_CHIP, m_editHeaderChip);
}

BOOL CMergeDlg::OnInitDialog()
{
    CTransferDlg::OnInitDialog();
    SetRunControls(&m_progress, {&m_btnMerge, &m_btnBrowseFolder, &m_btnBrowseHeader});
    m_progress.ShowPercent(FALSE);
    if (!m_strInitialHeaderChip.IsEmpty()) m_editHeaderChip.SetWindowText(m_strInitialHeaderChip);

    ApplyLanguageTexts(u"Doc Merge Dialog", {
        {this, u"Dialog Title"},
        {&m_grpDestination, u"Group Title Destination"},
        {&m_grpSource, u"Group Title Source"},
        {&m_stcHeaderPrompt, u"Source File Prompt"},
        {&m_stcFolderPrompt, u"Destination Path Prompt"},
        {&m_stcNamePrompt, u"Destination Name"},
        {&m_stcTotalPrompt, u"Chip File Totals Prompt"},
        {&m_btnMerge, u"Merge"},
        {&m_btnClose, u"Close"},
    });
    // The focus goes to the first tab stop, the Merge button.
    return TRUE;
}

void CMergeDlg::OnBrowseHeaderChip()
{
    // Setting the text reports EN_CHANGE, so the header chip is read before this returns.
    PickFile(u"First Chip Files (*.DQK)\0*.DQK\0", m_editHeaderChip);
}

BOOL CMergeDlg::ReadHeaderChipOf(const CString& strChosen, HEADERCHIP& header)
{
    if (!CheckFileToRead(strChosen, IDC_EDIT_HEADER_CHIP)) return FALSE;
    const CString strHeaderPath = HeaderPathOf(strChosen);
    header = ReadHeaderChip(strHeaderPath);
    switch (header.verdict) {
    case HeaderVerdict::notRegular:
        RefuseNotRegular(strHeaderPath, IDC_EDIT_HEADER_CHIP);
        return FALSE;
    case HeaderVerdict::fileError:
        ReportFileError(header.error);
        return FALSE;
    default:
        return TRUE;
    }
}

void CMergeDlg::OnChangeHeaderChip()
{
    CString strChosen;
    m_editHeaderChip.GetWindowText(strChosen);
    // A file that will not do is reported, and the fields below keep what they showed.
    HEADERCHIP header{};
    if (!ReadHeaderChipOf(strChosen, header)) return;
    // A bad count is shown as it stands; Merge refuses it.
    SetDlgItemInt(IDC_EDIT_CHIP_TOTAL, header.nTotal, TRUE);
    SetDlgItemText(IDC_EDIT_FILE_NAME, OutputNameOf(strChosen));
}

void CMergeDlg::EndForBadHeaderChip()
{
    AfxMessageBox(IDP_BAD_HEADER_CHIP);
    CDialog::OnOK();
}

void CMergeDlg::OnMerge()
{
    const UINT nTotal = GetDlgItemInt(IDC_EDIT_CHIP_TOTAL, nullptr, TRUE);
    CString strChosen, strFolder;
    GetDlgItemText(IDC_EDIT_HEADER_CHIP, strChosen);
    GetDlgItemText(IDC_EDIT_FOLDER, strFolder);

    if (RefuseWhileWorkerAlive()) return;
    if (strChosen.IsEmpty()) {
        Refuse(IDP_SELECT_SOURCE, IDC_EDIT_HEADER_CHIP);
        return;
    }
    if (!IsMergeableChipTotal(nTotal)) {
        EndForBadHeaderChip();
        return;
    }
    if (strFolder.IsEmpty()) {
        Refuse(IDP_SELECT_FOLDER, IDC_EDIT_FOLDER);
        return;
    }

    // The shown total must still be what the header chip says: it may have changed, or belong to
    // an earlier choice whose header chip was the last one read.
    HEADERCHIP header{};
    if (!ReadHeaderChipOf(strChosen, header)) return;
    if (header.verdict == HeaderVerdict::bad || header.nTotal != nTotal) {
        EndForBadHeaderChip();
        return;
    }

    const CString strBase = ChipBaseOf(strChosen);
    const CString strTarget = MergeTargetOf(strChosen, strFolder);
    // No merge worker lives (checked above), so the inputs may be written before the last checks.
    switch (SetMergeInputs(strTarget, strBase, nTotal)) {
    case InputsFit::targetTooLong:
        RefusePathTooLong(strTarget, IDC_EDIT_FOLDER);
        return;
    case InputsFit::chipBaseTooLong:
        RefusePathTooLong(strBase, IDC_EDIT_HEADER_CHIP);
        return;
    case InputsFit::nameTooLong:
        Refuse(LoadMessageText(IDP_NAME_TOO_LONG, strTarget), IDC_EDIT_FOLDER);
        return;
    default:
        break;
    }

    // Every chip is checked before a byte is written: a damaged set is never merged.
    const CHIPSET set = CheckChipSet(strBase, nTotal);
    switch (set.verdict) {
    case ChipSetVerdict::ok:
        break;
    case ChipSetVerdict::badTotal:
        EndForBadHeaderChip();
        return;
    case ChipSetVerdict::notRegular:
        AfxMessageBox(LoadMessageText(IDP_NOT_REGULAR_FILE, set.strBadChip));
        return;
    case ChipSetVerdict::fileError:
        ReportFileError(set.error);
        return;
    case ChipSetVerdict::wrongSize:
        AfxMessageBox(LoadMessageText(IDP_CHIP_WRONG_SIZE, set.strBadChip));
        return;
    }

    // What already has the output's name is replaced only when the user says so; the worker is told.
    const BOOL bTaken = IsReplaceableEntry(strTarget);
    if (bTaken && !AskReplace(strTarget)) return;
    // A folder of that name is never replaced: the worker fails on it and says why.
    g_bMergeMayReplace = bTaken || AfxGetFileKind(strTarget) == AFX_FILE_DIRECTORY;

    CheckAgainstList(strBase, set, nTotal);
    StartRun({set.nTotalSize, set.nBlockTotal, nTotal, UINT((set.nChipSize + BLOCK_SIZE - 1) / BLOCK_SIZE)});
    if (!IsWorkerAlive(g_mergeWorker)) {
        g_pMergeCheck = nullptr;
        m_pListCheck.reset();
    }
}

void CMergeDlg::CheckAgainstList(const CString& strBase, const CHIPSET& set, UINT nTotal)
{
    g_pMergeCheck = nullptr;
    m_pListCheck.reset();
    const int nSlash = strBase.ReverseFind(u'/');
    const CString strName = strBase.Mid(nSlash + 1);
    CFolder folder;
    OWNLIST list;
    if (!folder.OpenFolderOf(strBase) ||
        !ReadOwnChecksumList(folder, strName, list))
        return;
    const CString strList = folder.PathOf(ChecksumListName(strName));
    auto describe = [strBase, strName, strList](UINT nChip) {
        if (nChip == 0) return LoadMessageText(IDP_JOIN_DOES_NOT_MATCH, strName + u"\n" + strList);
        return LoadMessageText(IDP_CHIP_DOES_NOT_MATCH, ChipPath(strBase, INT(nChip)) + u"\n" + strList);
    };
    m_pListCheck = std::make_unique<CDigestCheck>(strBase, set, nTotal, list.chips, list.whole, describe);
    if (m_pListCheck->Start()) g_pMergeCheck = m_pListCheck.get();
    else m_pListCheck.reset();
}

LRESULT CMergeDlg::OnMergeProgress(WPARAM wParam, LPARAM lParam)
{
    return OnRunProgress(wParam, lParam);
}

LRESULT CMergeDlg::OnMergeDone(WPARAM wParam, LPARAM lParam)
{
    // The worker's last act was this message; the check it used is done with.
    g_pMergeCheck = nullptr;
    m_pListCheck.reset();
    return OnRunDone(wParam, lParam);
}

void CMergeDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ShowGreeting(u"Color Egg in Merge Dlg", u"Unite all chip files into a big one.");
    CTransferDlg::OnLButtonDblClk(nFlags, point);
}
