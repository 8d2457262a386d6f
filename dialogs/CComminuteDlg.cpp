#include "dialogs/CComminuteDlg.h"
#include "dialogs/MessageText.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/OwnList.h"
#include "chips/WorkerInputs.h"
#include "framework/core/WindowHandle.h"
#include "framework/ui/AfxMessageBox.h"

namespace {
const CTransferDlg::TRANSFERKIND g_split = {
    g_comminuteWorker,
    IDP_CONFIRM_CANCEL_COMMINUTE,
    IDP_COMMINUTE_FINISHED,
    IDP_COMMINUTE_CANCELED,
    IDP_OPEN_SOURCE_FAILED,
    IDP_COMMINUTE_IO_FAILED,
    nullptr,
};
}

BEGIN_MESSAGE_MAP(CComminuteDlg, CTransferDlg)
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, OnBrowseSource)
    ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder)
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_COMMINUTE_PROGRESS, OnComminuteProgress)
    ON_MESSAGE(WM_COMMINUTE_DONE, OnComminuteDone)
    ON_MESSAGE(WM_COMMINUTE_HASHED, OnChecksumsDone)
END_MESSAGE_MAP()

CComminuteDlg::CComminuteDlg(CIniReader* pTexts, const SPLITOPTIONS& options, CWnd* pParent)
    : CTransferDlg(IDD, g_split, pTexts, pParent), m_options(options)
{
}

CComminuteDlg::~CComminuteDlg()
{
    if (m_pHasher) m_pHasher->Stop();
    if (m_hashWait.joinable()) m_hashWait.join();
}

void CComminuteDlg::DoDataExchange(CDataExchange* pDX)
{
    CTransferDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BROWSE_SOURCE, m_btnBrowseSource);
    DDX_Control(pDX, IDC_BROWSE_FOLDER, m_btnBrowseFolder);
    DDX_Control(pDX, IDC_COMBO_UNIT, m_cboUnit);
    DDX_Control(pDX, IDC_EDIT_CHIP_SIZE, m_editChipSize);
    DDX_Control(pDX, IDC_GROUP_DESTINATION, m_grpDestination);
    DDX_Control(pDX, IDC_STATIC_TOTAL_PROMPT, m_stcFilesTotal);
    DDX_Control(pDX, IDC_STATIC_SIZE_PROMPT, m_stcFilesSize);
    DDX_Control(pDX, IDC_STATIC_SOURCE_PROMPT, m_stcSourcePrompt);
    DDX_Control(pDX, IDC_STATIC_FOLDER_PROMPT, m_stcFolderPrompt);
    DDX_Control(pDX, IDC_GROUP_SOURCE, m_grpSource);
    DDX_Control(pDX, IDCANCEL, m_btnClose);
    DDX_Control(pDX, IDOK, m_btnComminute);
    DDX_Control(pDX, IDC_PROGRESS_COMMINUTE, m_progress);
    DDX_Control(pDX, IDC_EDIT_SOURCE, m_editSource);
}

BOOL CComminuteDlg::OnInitDialog()
{
    CTransferDlg::OnInitDialog();
    SetRunControls(&m_progress, {&m_btnComminute, &m_editChipSize, &m_btnBrowseFolder, &m_btnBrowseSource});

    // The chip size is always in MiB.
    m_cboUnit.SetCurSel(1);
    m_cboUnit.EnableWindow(FALSE);
    m_progress.ShowPercent(FALSE);
    if (!m_strInitialSource.IsEmpty()) m_editSource.SetWindowText(m_strInitialSource);

    ApplyLanguageTexts(u"Doc Comminute Dialog", {
        {this, u"Dialog Title"},
        {&m_stcFilesSize, u"File Size Prompt"},
        {&m_stcFilesTotal, u"Chip File Totals Prompt"},
        {&m_grpDestination, u"Group Title Destination"},
        {&m_grpSource, u"Group Title Source"},
        {&m_stcFolderPrompt, u"Destination Path Prompt"},
        {&m_stcSourcePrompt, u"Source File Prompt"},
        {&m_btnComminute, u"Comminute"},
        {&m_btnClose, u"Close"},
    });
    return TRUE;
}

void CComminuteDlg::OnOK()
{
    CString strSource, strFolder;
    GetDlgItemText(IDC_EDIT_SOURCE, strSource);
    GetDlgItemText(IDC_EDIT_FOLDER, strFolder);
    const UINT nSize = GetDlgItemInt(IDC_EDIT_CHIP_SIZE, nullptr, TRUE);

    if (m_bHashing || RefuseWhileWorkerAlive()) return;
    if (strSource.IsEmpty()) {
        Refuse(IDP_SELECT_SOURCE, IDC_EDIT_SOURCE);
        return;
    }
    if (nSize == 0) {
        Refuse(IDP_INVALID_CHIP_SIZE, IDC_EDIT_CHIP_SIZE);
        return;
    }
    if (strFolder.IsEmpty()) {
        Refuse(IDP_SELECT_FOLDER, IDC_EDIT_FOLDER);
        return;
    }

    // Nothing is created before the source is known to be a regular file that opens.
    READABLEFILE source{};
    if (!CheckFileToRead(strSource, IDC_EDIT_SOURCE, &source)) return;

    const UINT nFactor = m_cboUnit.GetCurSel() != 0 ? UNIT_FACTOR_MBYTES : UNIT_FACTOR_KBYTES;
    const SPLITPLAN plan = PlanSplit(source.nSize, nSize, nFactor);
    if (plan.verdict == ChipCountVerdict::tooSmall) {
        AfxMessageBox(IDP_SOURCE_SMALLER_THAN_CHIP);
        return;
    }
    if (plan.verdict == ChipCountVerdict::tooMany) {
        AfxMessageBox(IDP_TOO_MANY_CHIPS);
        return;
    }
    // The inputs are filled before anything shows, so that a path that does not fit is refused
    // with nothing changed.
    switch (SetComminuteInputs(strSource, strFolder, plan)) {
    case InputsFit::sourceTooLong:
        RefusePathTooLong(strSource, IDC_EDIT_SOURCE);
        return;
    case InputsFit::folderTooLong:
        RefusePathTooLong(strFolder, IDC_EDIT_FOLDER);
        return;
    case InputsFit::nameTooLong:
        Refuse(LoadMessageText(IDP_NAME_TOO_LONG, strSource), IDC_EDIT_SOURCE);
        return;
    default:
        break;
    }

    // An older list of this program's is the worker's to remove; any other file of that name is
    // the user's, and a new list may not take its place.
    const CString strBase = SplitChipBaseOf(strSource, strFolder);
    if (m_options.bChecksumList && !ChecksumListNameIsFree(strFolder, source.strFileName)) {
        Refuse(LoadMessageText(IDP_CHECKSUM_LIST_NOT_OURS, ChecksumListName(strBase)), IDC_EDIT_FOLDER);
        return;
    }

    // A set already in the folder is replaced only when the user says so; the worker is told.
    const CString strTaken = FindSetEntry(strBase);
    if (!strTaken.IsEmpty() && !AskReplace(strTaken)) return;
    g_bComminuteMayReplace = !strTaken.IsEmpty();

    // The chips' bytes are hashed from the source, behind the copy: a chip gets its name only
    // once it is complete, and under that name an earlier set's chip may still lie until then.
    ReleaseRunHelpers();
    if (m_options.bChecksumList) {
        std::vector<HASHPIECE> vecPieces;
        for (UINT i = 1; i <= plan.nChipTotal; ++i) {
            const ULONGLONG nOffset = (i - 1) * plan.nChipSize;
            vecPieces.push_back({strSource, nOffset, i < plan.nChipTotal ? plan.nChipSize : plan.nSourceSize - nOffset});
        }
        m_pHasher = std::make_unique<CChipSetHasher>(std::move(vecPieces));
        if (!m_pHasher->Start()) {
            m_pHasher.reset();
            AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
            return;
        }
    }
    if (m_options.nRecoveryChips) m_pRecovery = std::make_unique<CRecoveryWriter>(m_options.nRecoveryChips);
    g_pComminuteRecovery = m_pRecovery.get();
    m_strFolder = strFolder;
    m_strSetName = source.strFileName;
    m_nListMode = source.nMode & 0666;

    SetDlgItemInt(IDC_EDIT_CHIP_COUNT, plan.nChipTotal, TRUE);
    GetDlgItem(IDC_EDIT_CHIP_COUNT)->UpdateWindow();
    // The line follows the checksums too, which may go on after the copy's end. The count is read
    // on this thread, the only one that releases m_pHasher.
    if (m_pHasher) SetHashProgress([this] { return m_pHasher ? m_pHasher->GetHashed() : ULONGLONG(0); });
    if (!StartRun({plan.nSourceSize, plan.nBlockTotal, plan.nChipTotal, plan.nBlocksPerChip})) ReleaseRunHelpers();
}

LRESULT CComminuteDlg::OnComminuteProgress(WPARAM wParam, LPARAM lParam)
{
    if (m_pHasher) m_pHasher->SetWritten(ULONGLONG(wParam) * BLOCK_SIZE);
    OnRunProgress(wParam, lParam);
    return 0;
}

LRESULT CComminuteDlg::OnComminuteDone(WPARAM wParam, LPARAM lParam)
{
    // The worker has ended: its recovery writer is no longer read.
    g_pComminuteRecovery = nullptr;
    if (wParam != TR_FINISHED || !m_pHasher) {
        ReleaseRunHelpers();
        return OnRunDone(wParam, lParam);
    }
    // The set is complete; its list follows once every byte is hashed, which the copy may have
    // left behind it. The dialog waits for that without blocking its messages.
    m_pHasher->SetWritten(m_pHasher->GetTotal());
    m_bHashing = TRUE;
    m_bHashCanceled = FALSE;
    try {
        m_hashWait = std::thread([this, hWnd = m_hWnd] {
            const BOOL bDone = m_pHasher->Wait(m_digests, m_hashFailure);
            ::PostMessage(hWnd, WM_COMMINUTE_HASHED, bDone, 0);
        });
    } catch (...) {
        m_bHashing = FALSE;
        CString strWhy;
        strWhy.LoadString(IDP_WORKER_NOT_STARTED);
        EndWithoutList(LoadMessageText(IDP_CHECKSUM_LIST_FAILED, strWhy));
    }
    return 0;
}

LRESULT CComminuteDlg::OnChecksumsDone(WPARAM wParam, LPARAM)
{
    if (m_hashWait.joinable()) m_hashWait.join();
    m_bHashing = FALSE;
    if (wParam) {
        WriteChecksumList();
        return 0;
    }
    CString strText;
    if (m_bHashCanceled) strText.LoadString(IDP_CHECKSUM_LIST_CANCELED);
    else strText = LoadMessageText(IDP_CHECKSUM_LIST_FAILED, WordFailure(m_hashFailure));
    EndWithoutList(strText);
    return 0;
}

void CComminuteDlg::WriteChecksumList()
{
    const CString strList = PathInFolder(m_strFolder, ChecksumListName(m_strSetName));
    if (!ChecksumListNameIsFree(m_strFolder, m_strSetName)) {
        EndWithoutList(LoadMessageText(IDP_CHECKSUM_LIST_APPEARED, strList));
        return;
    }
    CFileException e;
    if (!WriteChecksumFile(strList, MakeSetChecksumList(m_strSetName, m_digests.chips, m_digests.whole), m_nListMode, &e)) {
        EndWithoutList(LoadMessageText(IDP_CHECKSUM_LIST_FAILED, WordFailure(WORKERFAILURE::File(e, FileAction::write))));
        return;
    }
    ReleaseRunHelpers();
    OnRunDone(TR_FINISHED, 0);
}

void CComminuteDlg::EndWithoutList(const CString& strText)
{
    ReleaseRunHelpers();
    EndProgressLine(strText);
    AfxMessageBox(strText, MB_ICONERROR);
    // As after a finished run: the set is whole and no new run starts from here.
    CDialog::OnOK();
}

void CComminuteDlg::ReleaseRunHelpers()
{
    m_pHasher.reset();
    m_pRecovery.reset();
    m_digests = CHIPDIGESTS{};
    m_hashFailure = WORKERFAILURE{};
}

BOOL CComminuteDlg::KeepOpenForWorker()
{
    if (!m_bHashing) return CTransferDlg::KeepOpenForWorker();
    const BOOL bYes = AfxMessageBox(IDP_CONFIRM_CANCEL_COMMINUTE, MB_YESNO | MB_ICONQUESTION) == IDYES;
    // The checksums may have ended while the question was open.
    if (bYes && m_bHashing) {
        m_bHashCanceled = TRUE;
        m_pHasher->Stop();
    }
    return TRUE;
}

void CComminuteDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ShowGreeting(u"Color Egg in Comminute Dlg", u"To split big file into several chip ones.");
    CTransferDlg::OnLButtonDblClk(nFlags, point);
}

void CComminuteDlg::OnBrowseSource()
{
    PickFile(u"All Files (*.*)\0*.*\0", m_editSource);
}
