#include "dialogs/CComminuteDlg.h"
#include "dialogs/MessageText.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/WorkerInputs.h"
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
END_MESSAGE_MAP()

CComminuteDlg::CComminuteDlg(CIniReader* pTexts, CWnd* pParent) : CTransferDlg(IDD, g_split, pTexts, pParent)
{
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

    if (RefuseWhileWorkerAlive()) return;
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
    ULONGLONG nSourceSize = 0;
    if (!CheckFileToRead(strSource, IDC_EDIT_SOURCE, &nSourceSize)) return;

    const UINT nFactor = m_cboUnit.GetCurSel() != 0 ? UNIT_FACTOR_MBYTES : UNIT_FACTOR_KBYTES;
    const SPLITPLAN plan = PlanSplit(nSourceSize, nSize, nFactor);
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

    // A set already in the folder is replaced only when the user says so; the worker is told.
    const CString strTaken = FindSetEntry(SplitChipBaseOf(strSource, strFolder));
    if (!strTaken.IsEmpty() && !AskReplace(strTaken)) return;
    g_bComminuteMayReplace = !strTaken.IsEmpty();

    SetDlgItemInt(IDC_EDIT_CHIP_COUNT, plan.nChipTotal, TRUE);
    GetDlgItem(IDC_EDIT_CHIP_COUNT)->UpdateWindow();
    StartRun({plan.nSourceSize, plan.nBlockTotal, plan.nChipTotal, plan.nBlocksPerChip});
}

LRESULT CComminuteDlg::OnComminuteProgress(WPARAM wParam, LPARAM lParam)
{
    OnRunProgress(wParam, lParam);
    return 0;
}

LRESULT CComminuteDlg::OnComminuteDone(WPARAM wParam, LPARAM lParam)
{
    return OnRunDone(wParam, lParam);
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
