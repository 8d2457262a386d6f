#include "dialogs/CMergeDlg.h"

#include "app/CMainApp.h"
#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/PathBuffer.h"
#include "dialogs/CFolderPicker.h"
#include "dialogs/MessageText.h"
#include "framework/core/CFile.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/CFileDialog.h"
#include "lang/LangTable.h"

namespace {
// The 64-bit size of an existing file; a file that will not open throws.
ULONGLONG SizeOfFile(const CString& strPath)
{
    CFile file(strPath, CFile::modeRead);
    LARGE_INTEGER size{};
    GetFileSizeEx(file.m_hFile, &size);
    return ULONGLONG(size.QuadPart);
}
}

BEGIN_MESSAGE_MAP(CMergeDlg, CDialog)
    ON_BN_CLICKED(IDOK, OnMerge)
    ON_WM_LBUTTONDBLCLK()
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, OnBrowseHeaderChip)
    ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder)
    ON_EN_CHANGE(IDC_EDIT_HEADER_CHIP, OnChangeHeaderChip)
    ON_WM_CLOSE()
    ON_MESSAGE(WM_MERGE_PROGRESS, OnMergeProgress)
    ON_MESSAGE(WM_MERGE_DONE, OnMergeDone)
END_MESSAGE_MAP()

CMergeDlg::CMergeDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
}

CMergeDlg::~CMergeDlg() = default;

void CMergeDlg::DoDataExchange(CDataExchange* pDX)
{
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
    CDialog::OnInitDialog();
    m_progress.ShowPercent(FALSE);
    if (!m_strInitialHeaderChip.IsEmpty()) m_editHeaderChip.SetWindowText(m_strInitialHeaderChip);

    if (theApp.m_nLanguage == LANG_NONE) return TRUE;
    CIniReader& texts = theApp.m_langReader;
    const CString strSection(u"Doc Merge Dialog");
    SetWindowText(texts.GetValue(strSection, u"Dialog Title"));
    m_grpDestination.SetWindowText(texts.GetValue(strSection, u"Group Title Destination"));
    m_grpSource.SetWindowText(texts.GetValue(strSection, u"Group Title Source"));
    m_stcHeaderPrompt.SetWindowText(texts.GetValue(strSection, u"Source File Prompt"));
    m_stcFolderPrompt.SetWindowText(texts.GetValue(strSection, u"Destination Path Prompt"));
    m_stcNamePrompt.SetWindowText(texts.GetValue(strSection, u"Destination Name"));
    m_stcTotalPrompt.SetWindowText(texts.GetValue(strSection, u"Chip File Totals Prompt"));
    m_btnMerge.SetWindowText(texts.GetValue(strSection, u"Merge"));
    m_btnClose.SetWindowText(texts.GetValue(strSection, u"Close"));
    // The focus goes to the first tab stop, the Merge button.
    return TRUE;
}

void CMergeDlg::OnBrowseHeaderChip()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    dlg.m_ofn.lpstrFilter = u"First Chip Files (*.DQK)\0*.DQK\0";
    // Setting the text reports EN_CHANGE, so the header chip is read before this returns.
    if (dlg.DoModal() == IDOK) m_editHeaderChip.SetWindowText(dlg.GetPathName());
}

void CMergeDlg::OnChangeHeaderChip()
{
    CString strChosen;
    m_editHeaderChip.GetWindowText(strChosen);
    // Each open throws when the file will not open; the framework reports it, and the fields
    // below keep what they showed.
    {
        CFile fileChosen(strChosen, CFile::modeRead);
    }
    const CString strName = OutputNameOf(strChosen);

    // A header chip shorter than four bytes leaves the missing bytes zero.
    BYTE bytes[HEADER_CHIP_SIZE] = {};
    {
        CFile fileHeader(HeaderPathOf(strChosen), CFile::modeRead);
        fileHeader.Read(bytes, HEADER_CHIP_SIZE);
    }
    SetDlgItemInt(IDC_EDIT_CHIP_TOTAL, DecodeChipCount(bytes), TRUE);
    SetDlgItemText(IDC_EDIT_FILE_NAME, strName);
}

void CMergeDlg::OnBrowseFolder()
{
    CFolderPicker picker;
    if (picker.Browse()) SetDlgItemText(IDC_EDIT_FOLDER, picker.m_strPath);
}

void CMergeDlg::Refuse(UINT nIDPrompt, int nIDFocus)
{
    AfxMessageBox(nIDPrompt);
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(nIDFocus)->GetSafeHwnd()), TRUE);
}

void CMergeDlg::RefusePath(const CString& strPath, int nIDFocus)
{
    AfxMessageBox(LoadMessageText(IDP_PATH_TOO_LONG, strPath));
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(nIDFocus)->GetSafeHwnd()), TRUE);
}

void CMergeDlg::OnMerge()
{
    // Stored on every click, also when a check below fails; no worker runs then.
    g_nMergeChipTotal = GetDlgItemInt(IDC_EDIT_CHIP_TOTAL, nullptr, TRUE);
    CString strChosen, strFolder;
    GetDlgItemText(IDC_EDIT_HEADER_CHIP, strChosen);
    GetDlgItemText(IDC_EDIT_FOLDER, strFolder);

    if (strChosen.IsEmpty()) {
        Refuse(IDP_SELECT_SOURCE, IDC_EDIT_HEADER_CHIP);
        return;
    }
    // Compared unsigned: 0 and 1 are bad, a negative total passes.
    if (g_nMergeChipTotal < 2) {
        AfxMessageBox(IDP_BAD_HEADER_CHIP);
        CDialog::OnOK();
        return;
    }
    if (strFolder.IsEmpty()) {
        Refuse(IDP_SELECT_FOLDER, IDC_EDIT_FOLDER);
        return;
    }

    {
        CFile fileChosen(strChosen, CFile::modeRead);
    }
    const CString strBase = ChipBaseOf(strChosen);
    const CString strTarget = PathInFolder(strFolder, OutputNameOf(strChosen));
    if (!CopyToPathBuffer(g_szMergeTarget, strTarget)) {
        RefusePath(strTarget, IDC_EDIT_FOLDER);
        return;
    }
    if (!CopyToPathBuffer(g_szMergeChipBase, strBase)) {
        RefusePath(strBase, IDC_EDIT_HEADER_CHIP);
        return;
    }

    const ULONGLONG nFirstSize = SizeOfFile(ChipPath(strBase, 1));
    const ULONGLONG nLastSize = SizeOfFile(ChipPath(strBase, INT(g_nMergeChipTotal)));
    const UINT nRange = MergeProgressRange(nFirstSize, nLastSize, g_nMergeChipTotal);

    m_progress.SetBarRange(0, int(nRange));
    m_progress.ShowPercent(TRUE);
    m_progress.SetBarPos(0);

    m_btnMerge.EnableWindow(FALSE);
    m_btnBrowseFolder.EnableWindow(FALSE);
    m_btnBrowseHeader.EnableWindow(FALSE);

    if (!StartMergeWorker(m_hWnd)) {
        AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
        ReEnable();
    }
}

LRESULT CMergeDlg::OnMergeProgress(WPARAM wParam, LPARAM)
{
    return m_progress.SetBarPos(int(wParam));
}

LRESULT CMergeDlg::OnMergeDone(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case TR_FINISHED:
        AfxMessageBox(IDP_MERGE_FINISHED);
        CDialog::OnOK();
        break;
    case TR_CANCELED:
        AfxMessageBox(IDP_MERGE_CANCELED, MB_ICONERROR);
        ReEnable();
        break;
    case TR_OPEN_FAILED:
        AfxMessageBox(IDP_OPEN_CHIP_FAILED, MB_ICONERROR);
        ReEnable();
        break;
    case TR_IO_FAILED:
        AfxMessageBox(LoadMessageText(IDP_MERGE_IO_FAILED, GetMergeFailure()), MB_ICONERROR);
        ReEnable();
        break;
    default:
        break;
    }
    return 0;
}

void CMergeDlg::ReEnable()
{
    m_btnMerge.EnableWindow(TRUE);
    m_btnBrowseFolder.EnableWindow(TRUE);
    m_btnBrowseHeader.EnableWindow(TRUE);
    m_progress.SetBarPos(0);
    m_progress.ShowPercent(FALSE);
}

void CMergeDlg::ConfirmCancel()
{
    if (AfxMessageBox(IDP_CONFIRM_CANCEL_MERGE, MB_YESNO | MB_ICONQUESTION) == IDYES) g_nMergeState.store(TS_CANCEL);
}

void CMergeDlg::OnClose()
{
    if (g_nMergeState.load() != TS_RUNNING) {
        CDialog::OnClose();
        return;
    }
    ConfirmCancel();
}

void CMergeDlg::OnCancel()
{
    if (g_nMergeState.load() != TS_RUNNING) {
        CDialog::OnCancel();
        return;
    }
    ConfirmCancel();
}

void CMergeDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CString strText = theApp.m_langReader.GetValue(u"General Message", u"Color Egg in Merge Dlg");
    if (strText.IsEmpty()) strText = u"Unite all chip files into a big one.";
    AfxMessageBox(strText, MB_OK);
    CDialog::OnLButtonDblClk(nFlags, point);
}
