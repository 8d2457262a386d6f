#include "dialogs/CMergeDlg.h"

#include "chips/OwnList.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/RecoveryWriter.h"
#include "chips/WorkerInputs.h"
#include "dialogs/MessageText.h"
#include "framework/core/CSha256.h"
#include "framework/core/CWinThread.h"
#include "framework/core/FileStatus.h"
#include "framework/ui/AfxMessageBox.h"

#include <atomic>

namespace {
// What the rebuild before the running join wrote, for the box that ends the join; empty when the
// join follows no rebuild. Only the dialog's thread touches it.
CString g_strRebuildNote;

// After a merge that did not finish: where its incomplete output is, if it kept one, and what
// the rebuild before it wrote, which stays.
CString PartialOutputNote(const WORKERKIND& worker)
{
    const CString strPartial = worker.failure.GetPartialPath();
    CString strNote = strPartial.IsEmpty() ? CString() : LoadMessageText(IDP_PARTIAL_OUTPUT_KEPT, strPartial);
    if (!g_strRebuildNote.IsEmpty()) strNote += (strNote.IsEmpty() ? CString() : CString(u"\n")) + g_strRebuildNote;
    return strNote;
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

// The texts one under the other.
CString Lines(const std::vector<CString>& vecLines)
{
    CString strText;
    for (const CString& strLine : vecLines) strText += (strText.IsEmpty() ? CString() : CString(u"\n")) + strLine;
    return strText;
}

CString Number(UINT n)
{
    CString strText;
    strText.Format(u"%u", n);
    return strText;
}

// What a rebuild wrote: the chips rebuilt and where the damaged originals were kept; empty when
// it wrote nothing.
CString RebuiltNote(const std::vector<CString>& vecRebuilt, const std::vector<CString>& vecKept)
{
    if (vecRebuilt.empty()) return CString();
    CString strNote = LoadMessageText(IDP_MERGE_REBUILT, Lines(vecRebuilt));
    if (!vecKept.empty()) strNote += u"\n" + LoadMessageText(IDP_DAMAGED_KEPT, Lines(vecKept));
    return strNote;
}
}

// One rebuild before a merge, shared by the dialog and the thread that runs it.
struct CMergeDlg::REBUILDRUN {
    CString strBase;
    HWND hWnd = nullptr;
    RECOVERYSCAN scan;               // the set by its headers and sizes, as the dialog found it
    REPAIRRESULT result;             // the thread's, read only after its done message
    std::atomic<BOOL> bStop{FALSE};  // the user's cancel, stored by the dialog
};

BEGIN_MESSAGE_MAP(CMergeDlg, CTransferDlg)
    ON_BN_CLICKED(IDOK, OnMerge)
    ON_WM_LBUTTONDBLCLK()
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, OnBrowseHeaderChip)
    ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder)
    ON_EN_CHANGE(IDC_EDIT_HEADER_CHIP, OnChangeHeaderChip)
    ON_MESSAGE(WM_MERGE_PROGRESS, OnMergeProgress)
    ON_MESSAGE(WM_MERGE_DONE, OnMergeDone)
    ON_MESSAGE(WM_MERGE_REBUILD_PROGRESS, OnRebuildProgress)
    ON_MESSAGE(WM_MERGE_REBUILD_DONE, OnRebuildDone)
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
    if (m_pRebuild) return;
    const UINT nTotal = GetDlgItemInt(IDC_EDIT_CHIP_TOTAL, nullptr, TRUE);
    CString strChosen, strFolder;
    GetDlgItemText(IDC_EDIT_HEADER_CHIP, strChosen);
    GetDlgItemText(IDC_EDIT_FOLDER, strFolder);

    if (RefuseWhileWorkerAlive()) return;
    if (strChosen.IsEmpty()) {
        Refuse(IDP_SELECT_SOURCE, IDC_EDIT_HEADER_CHIP);
        return;
    }
    g_strRebuildNote.Empty();
    // Recovery chips say what the set is, its header chip included.
    if (HasRecoveryChips(ChipBaseOf(strChosen)) && MergeByRecovery(strChosen, strFolder)) return;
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
    if (!FitMergeInputs(strTarget, strBase, nTotal)) return;
    CHIPSET set;
    if (!CheckSetBeforeRun(strBase, nTotal, set)) return;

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

BOOL CMergeDlg::FitMergeInputs(const CString& strTarget, const CString& strBase, UINT nTotal)
{
    // No merge worker lives (checked before), so the inputs may be written before the last checks.
    switch (SetMergeInputs(strTarget, strBase, nTotal)) {
    case InputsFit::targetTooLong:
        RefusePathTooLong(strTarget, IDC_EDIT_FOLDER);
        return FALSE;
    case InputsFit::chipBaseTooLong:
        RefusePathTooLong(strBase, IDC_EDIT_HEADER_CHIP);
        return FALSE;
    case InputsFit::nameTooLong:
        Refuse(LoadMessageText(IDP_NAME_TOO_LONG, strTarget), IDC_EDIT_FOLDER);
        return FALSE;
    default:
        return TRUE;
    }
}

BOOL CMergeDlg::CheckSetBeforeRun(const CString& strBase, UINT nTotal, CHIPSET& set)
{
    // Every chip is checked before a byte is written: a damaged set is never merged.
    set = CheckChipSet(strBase, nTotal);
    switch (set.verdict) {
    case ChipSetVerdict::ok:
        return TRUE;
    case ChipSetVerdict::badTotal:
        EndForBadHeaderChip();
        return FALSE;
    case ChipSetVerdict::notRegular:
        AfxMessageBox(LoadMessageText(IDP_NOT_REGULAR_FILE, set.strBadChip));
        return FALSE;
    case ChipSetVerdict::fileError:
        ReportFileError(set.error);
        return FALSE;
    case ChipSetVerdict::wrongSize:
        AfxMessageBox(LoadMessageText(IDP_CHIP_WRONG_SIZE, set.strBadChip));
        return FALSE;
    }
    return FALSE;
}

BOOL CMergeDlg::MergeByRecovery(const CString& strChosen, const CString& strFolder)
{
    if (strFolder.IsEmpty()) {
        Refuse(IDP_SELECT_FOLDER, IDC_EDIT_FOLDER);
        return TRUE;
    }
    if (!CheckFileToRead(strChosen, IDC_EDIT_HEADER_CHIP)) return TRUE;
    const CString strBase = ChipBaseOf(strChosen);
    // Headers and sizes only, which is quick: the rebuild hashes every chip as it reads it.
    RECOVERYSCAN scan = ScanRecoverySet(strBase, {}, RecoveryScanDepth::sizes);
    switch (scan.verdict) {
    case RecoveryScanVerdict::noRecovery:
        return FALSE;
    case RecoveryScanVerdict::twoSets:
        AfxMessageBox(LoadMessageText(IDP_RECOVERY_TWO_SETS, WordFailure(scan.why)));
        return TRUE;
    case RecoveryScanVerdict::ok:
        break;
    }
    const UINT nTotal = scan.header.nDataChips;
    SetDlgItemInt(IDC_EDIT_CHIP_TOTAL, nTotal, TRUE);
    if (!IsMergeableChipTotal(nTotal)) {
        EndForBadHeaderChip();
        return TRUE;
    }
    if (!scan.IsRepairable()) {
        RefuseTooFewRecovery(scan);
        return TRUE;
    }
    const CString strTarget = MergeTargetOf(strChosen, strFolder);
    if (!FitMergeInputs(strTarget, strBase, nTotal)) return TRUE;
    const BOOL bTaken = IsReplaceableEntry(strTarget);
    if (bTaken && !AskReplace(strTarget)) return TRUE;

    auto pRun = std::make_shared<REBUILDRUN>();
    pRun->strBase = strBase;
    pRun->hWnd = m_hWnd;
    pRun->scan = std::move(scan);
    m_strRebuildChosen = strChosen;
    m_strRebuildFolder = strFolder;
    m_bRebuildMayReplace = bTaken;
    for (CWnd* pInput : {static_cast<CWnd*>(&m_btnMerge), static_cast<CWnd*>(&m_btnBrowseFolder),
                         static_cast<CWnd*>(&m_btnBrowseHeader)})
        pInput->EnableWindow(FALSE);
    m_progress.ShowPercent(TRUE);
    m_nRebuildRange = 1;
    m_progress.SetBarRange(0, m_nRebuildRange);
    m_progress.SetBarPos(0);
    CString strLine;
    strLine.LoadString(IDS_REBUILD_LINE);
    SetDlgItemText(IDC_STATIC_PROGRESS_LINE, strLine);

    auto* pParam = new std::shared_ptr<REBUILDRUN>(pRun);
    m_pRebuild = pRun;
    CWinThread* pThread = nullptr;
    try {
        pThread = AfxBeginThread(RebuildThreadProc, pParam);
    } catch (...) {
    }
    if (!pThread) {
        delete pParam;
        m_pRebuild.reset();
        SetDlgItemText(IDC_STATIC_PROGRESS_LINE, CString());
        AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
        RestoreForAnotherAttempt();
    }
    return TRUE;
}

UINT CMergeDlg::RebuildThreadProc(LPVOID pParam)
{
    const std::unique_ptr<std::shared_ptr<REBUILDRUN>> pHeld(static_cast<std::shared_ptr<REBUILDRUN>*>(pParam));
    REBUILDRUN& run = **pHeld;
    // The repair asks whether to stop once before each stripe of a pass over the set.
    const RECOVERYHEADER& h = run.scan.header;
    const UINT nPiece = StripePieceSize(h.nDataChips + 2 * h.nRecoveryChips, h.nChipSize);
    const UINT nStripes = UINT(std::max<ULONGLONG>(1, (h.nChipSize + nPiece - 1) / nPiece));
    UINT nDone = 0;
    try {
        run.result = RepairRecoverySet(run.strBase, run.scan, [&run, &nDone, nStripes] {
            ::PostMessage(run.hWnd, WM_MERGE_REBUILD_PROGRESS, nDone++, LPARAM(nStripes));
            return run.bStop.load();
        });
    } catch (...) {
        // The repair names nothing until every chip has matched, so what it left is only unnamed.
        run.result = REPAIRRESULT{};
        try {
            run.result.failure = WORKERFAILURE::Message(IDP_REBUILD_UNEXPECTED_ERROR);
        } catch (...) {
        }
    }
    try {
        ::PostMessage(run.hWnd, WM_MERGE_REBUILD_DONE, 0, 0);
    } catch (...) {
    }
    return 0;
}

LRESULT CMergeDlg::OnRebuildProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_pRebuild || lParam <= 0) return 0;
    const UINT nPerPass = UINT(lParam), nDone = UINT(wParam);
    // A pass that finds a chip bad is followed by another: the range grows by a pass.
    const int nRange = int((nDone / nPerPass + 1) * nPerPass);
    if (m_nRebuildRange != nRange) {
        m_nRebuildRange = nRange;
        m_progress.SetBarRange(0, nRange);
    }
    return m_progress.SetBarPos(int(nDone));
}

LRESULT CMergeDlg::OnRebuildDone(WPARAM, LPARAM)
{
    if (!m_pRebuild) return 0;
    // The thread's last act was this message: its result is whole and nothing else touches it.
    const std::shared_ptr<REBUILDRUN> pRun = std::move(m_pRebuild);
    m_pRebuild.reset();
    SetDlgItemText(IDC_STATIC_PROGRESS_LINE, CString());
    const REPAIRRESULT& result = pRun->result;
    if (pRun->bStop.load()) {
        CString strText;
        strText.LoadString(IDP_MERGE_CANCELED);
        const CString strNote = RebuiltNote(result.vecRebuilt, result.vecKept);
        if (!strNote.IsEmpty()) strText += u"\n\n" + strNote;
        AfxMessageBox(strText, MB_ICONERROR);
        RestoreForAnotherAttempt();
        return 0;
    }
    if (result.bRefused) {
        RefuseTooFewRecovery(result.scan);
        RestoreForAnotherAttempt();
        return 0;
    }
    if (!result.bDone) {
        AfxMessageBox(LoadMessageText(IDP_REBUILD_FAILED, WordFailure(result.failure)), MB_ICONERROR);
        RestoreForAnotherAttempt();
        return 0;
    }
    g_strRebuildNote = RebuiltNote(result.vecRebuilt, result.vecKept);
    JoinRebuiltSet(result.scan);
    return 0;
}

void CMergeDlg::JoinRebuiltSet(const RECOVERYSCAN& scan)
{
    RestoreForAnotherAttempt();
    const CString strBase = ChipBaseOf(m_strRebuildChosen);
    const CString strTarget = MergeTargetOf(m_strRebuildChosen, m_strRebuildFolder);
    const UINT nTotal = scan.header.nDataChips;
    if (!FitMergeInputs(strTarget, strBase, nTotal)) return;
    CHIPSET set;
    if (!CheckSetBeforeRun(strBase, nTotal, set)) return;
    g_bMergeMayReplace = m_bRebuildMayReplace || AfxGetFileKind(strTarget) == AFX_FILE_DIRECTORY;
    if (!CheckAgainstRecovery(strBase, set, scan.header)) {
        AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
        return;
    }
    StartRun({set.nTotalSize, set.nBlockTotal, nTotal, UINT((set.nChipSize + BLOCK_SIZE - 1) / BLOCK_SIZE)});
    if (!IsWorkerAlive(g_mergeWorker)) {
        g_pMergeCheck = nullptr;
        m_pListCheck.reset();
    }
}

BOOL CMergeDlg::CheckAgainstRecovery(const CString& strBase, const CHIPSET& set, const RECOVERYHEADER& header)
{
    g_pMergeCheck = nullptr;
    std::vector<std::string> vecDigests;
    for (const SHA256DIGEST& digest : header.vecChipDigests) vecDigests.push_back(AfxDigestHex(digest.data()));
    m_pListCheck = std::make_unique<CDigestCheck>(strBase, set, header.nDataChips, std::move(vecDigests), std::string(), CString());
    if (!m_pListCheck->Start()) {
        m_pListCheck.reset();
        return FALSE;
    }
    g_pMergeCheck = m_pListCheck.get();
    SetHashProgress([this] { return m_pListCheck ? m_pListCheck->GetHashed() : ULONGLONG(0); });
    return TRUE;
}

void CMergeDlg::RefuseTooFewRecovery(const RECOVERYSCAN& scan)
{
    std::vector<CString> vecBad;
    for (const CHIPHEALTH& chip : scan.vecData)
        if (chip.health != ChipHealth::good) vecBad.push_back(chip.strPath);
    CString strFormat, strText;
    strFormat.LoadString(IDP_RECOVERY_TOO_FEW);
    strText.Format(strFormat, Lines(vecBad), Number(scan.CountGoodRecovery()), Number(UINT(scan.vecRecovery.size())));
    AfxMessageBox(strText);
}

BOOL CMergeDlg::KeepOpenForWorker()
{
    if (!m_pRebuild) return CTransferDlg::KeepOpenForWorker();
    if (m_pRebuild->bStop.load()) {
        AfxMessageBox(IDP_WORKER_STILL_ALIVE);
        return TRUE;
    }
    if (AfxMessageBox(IDP_CONFIRM_CANCEL_MERGE, MB_YESNO | MB_ICONQUESTION) != IDYES) return TRUE;
    // The rebuild may have ended while the question was open, and the join begun.
    if (m_pRebuild) m_pRebuild->bStop.store(TRUE);
    else if (g_mergeWorker.nState.load() == TS_RUNNING) g_mergeWorker.nState.store(TS_CANCEL);
    return TRUE;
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
    m_pListCheck = std::make_unique<CDigestCheck>(strBase, set, nTotal, list.chips, list.whole, strList);
    if (m_pListCheck->Start()) g_pMergeCheck = m_pListCheck.get();
    else m_pListCheck.reset();
    if (g_pMergeCheck) SetHashProgress([this] { return m_pListCheck ? m_pListCheck->GetHashed() : ULONGLONG(0); });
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
    const CString strNote = g_strRebuildNote;
    if (wParam != TR_FINISHED || strNote.IsEmpty()) {
        const LRESULT nResult = OnRunDone(wParam, lParam);
        g_strRebuildNote.Empty();
        return nResult;
    }
    g_strRebuildNote.Empty();
    CString strText;
    strText.LoadString(IDP_MERGE_FINISHED);
    strText += u"\n\n" + strNote;
    EndProgressLine(strText);
    AfxMessageBox(strText);
    // The base's OK, not the dialog's own: no new run starts.
    CDialog::OnOK();
    return 0;
}

void CMergeDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ShowGreeting(u"Color Egg in Merge Dlg", u"Unite all chip files into a big one.");
    CTransferDlg::OnLButtonDblClk(nFlags, point);
}
