#include "dialogs/CComminuteDlg.h"

#include "app/CMainApp.h"
#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/PathBuffer.h"
#include "dialogs/CFolderPicker.h"
#include "dialogs/MessageText.h"
#include "framework/core/CFile.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/CFileDialog.h"
#include "lang/LangTable.h"

BEGIN_MESSAGE_MAP(CComminuteDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE_SOURCE, OnBrowseSource)
    ON_BN_CLICKED(IDC_BROWSE_FOLDER, OnBrowseFolder)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_COMMINUTE_PROGRESS, OnComminuteProgress)
    ON_MESSAGE(WM_COMMINUTE_DONE, OnComminuteDone)
END_MESSAGE_MAP()

CComminuteDlg::CComminuteDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
}

void CComminuteDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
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
    CDialog::OnInitDialog();

    // The chip size is always in MiB.
    m_cboUnit.SetCurSel(1);
    m_cboUnit.EnableWindow(FALSE);
    m_progress.ShowPercent(FALSE);
    if (!m_strInitialSource.IsEmpty()) m_editSource.SetWindowText(m_strInitialSource);

    if (theApp.m_nLanguage == LANG_NONE) return TRUE;
    CIniReader& texts = theApp.m_langReader;
    const CString strSection(u"Doc Comminute Dialog");
    SetWindowText(texts.GetValue(strSection, u"Dialog Title"));
    m_stcFilesSize.SetWindowText(texts.GetValue(strSection, u"File Size Prompt"));
    m_stcFilesTotal.SetWindowText(texts.GetValue(strSection, u"Chip File Totals Prompt"));
    m_grpDestination.SetWindowText(texts.GetValue(strSection, u"Group Title Destination"));
    m_grpSource.SetWindowText(texts.GetValue(strSection, u"Group Title Source"));
    m_stcFolderPrompt.SetWindowText(texts.GetValue(strSection, u"Destination Path Prompt"));
    m_stcSourcePrompt.SetWindowText(texts.GetValue(strSection, u"Source File Prompt"));
    m_btnComminute.SetWindowText(texts.GetValue(strSection, u"Comminute"));
    m_btnClose.SetWindowText(texts.GetValue(strSection, u"Close"));
    return TRUE;
}

void CComminuteDlg::Refuse(UINT nIDPrompt, int nIDFocus)
{
    AfxMessageBox(nIDPrompt);
    GotoDlgCtrl(GetDlgItem(nIDFocus));
}

void CComminuteDlg::RefusePath(const CString& strPath, int nIDFocus)
{
    AfxMessageBox(LoadMessageText(IDP_PATH_TOO_LONG, strPath));
    GotoDlgCtrl(GetDlgItem(nIDFocus));
}

void CComminuteDlg::OnOK()
{
    CString strSource, strFolder;
    GetDlgItemText(IDC_EDIT_SOURCE, strSource);
    GetDlgItemText(IDC_EDIT_FOLDER, strFolder);
    UINT nSize = GetDlgItemInt(IDC_EDIT_CHIP_SIZE, nullptr, TRUE);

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

    // A source that will not open throws; the framework reports it and nothing else happens.
    LARGE_INTEGER size{};
    {
        CFile fileSource(strSource, CFile::modeRead);
        GetFileSizeEx(fileSource.m_hFile, &size);
    }
    const ULONGLONG nFileSize = ULONGLONG(size.QuadPart);

    const UINT nFactor = m_cboUnit.GetCurSel() != 0 ? UNIT_FACTOR_MBYTES : UNIT_FACTOR_KBYTES;
    const ULONGLONG nChipSize = ChipSizeOf(nSize, nFactor);
    const CHIPCOUNT count = CountChips(nFileSize, nChipSize);
    if (count.verdict == ChipCountVerdict::tooSmall) {
        AfxMessageBox(IDP_SOURCE_SMALLER_THAN_CHIP);
        return;
    }
    if (count.verdict == ChipCountVerdict::tooMany) {
        AfxMessageBox(IDP_TOO_MANY_CHIPS);
        return;
    }
    // The worker's inputs are filled before anything shows, so that a path that does not fit is
    // refused with nothing changed. No worker runs now: Comminute is disabled while one does.
    if (!CopyToPathBuffer(g_szComminuteSource, strSource)) {
        RefusePath(strSource, IDC_EDIT_SOURCE);
        return;
    }
    if (!CopyToPathBuffer(g_szComminuteFolder, strFolder)) {
        RefusePath(strFolder, IDC_EDIT_FOLDER);
        return;
    }

    SetDlgItemInt(IDC_EDIT_CHIP_COUNT, count.nChips, TRUE);
    GetDlgItem(IDC_EDIT_CHIP_COUNT)->UpdateWindow();

    g_nChipTotal = count.nChips;
    g_nBlocksPerChip = BlocksPerChip(nChipSize);

    m_progress.ShowPercent(TRUE);
    m_progress.SetBarRange(0, int(BlockTotal(nFileSize)));
    m_progress.SetBarPos(0);

    m_btnComminute.EnableWindow(FALSE);
    m_editChipSize.EnableWindow(FALSE);
    m_btnBrowseFolder.EnableWindow(FALSE);
    m_btnBrowseSource.EnableWindow(FALSE);

    if (!StartComminuteWorker(m_hWnd)) {
        AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
        RestoreForAnotherAttempt();
    }
}

LRESULT CComminuteDlg::OnComminuteProgress(WPARAM wParam, LPARAM)
{
    m_progress.SetBarPos(int(wParam));
    return 0;
}

LRESULT CComminuteDlg::OnComminuteDone(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case TR_FINISHED:
        AfxMessageBox(IDP_COMMINUTE_FINISHED);
        // The base's OK, not ours: no new run starts.
        CDialog::OnOK();
        break;
    case TR_CANCELED:
        AfxMessageBox(IDP_COMMINUTE_CANCELED, MB_ICONERROR);
        RestoreForAnotherAttempt();
        break;
    case TR_OPEN_FAILED:
        AfxMessageBox(IDP_OPEN_SOURCE_FAILED, MB_ICONERROR);
        RestoreForAnotherAttempt();
        break;
    case TR_IO_FAILED:
        AfxMessageBox(LoadMessageText(IDP_COMMINUTE_IO_FAILED, GetComminuteFailure()), MB_ICONERROR);
        RestoreForAnotherAttempt();
        break;
    default:
        break;
    }
    return 0;
}

void CComminuteDlg::RestoreForAnotherAttempt()
{
    m_btnComminute.EnableWindow(TRUE);
    m_btnBrowseFolder.EnableWindow(TRUE);
    m_btnBrowseSource.EnableWindow(TRUE);
    m_editChipSize.EnableWindow(TRUE);
    m_progress.SetBarPos(0);
    m_progress.ShowPercent(FALSE);
}

void CComminuteDlg::ConfirmCancel()
{
    if (AfxMessageBox(IDP_CONFIRM_CANCEL_COMMINUTE, MB_YESNO | MB_ICONQUESTION) == IDYES)
        g_nComminuteState.store(TS_CANCEL);
}

void CComminuteDlg::OnCancel()
{
    if (g_nComminuteState.load() == TS_RUNNING) {
        ConfirmCancel();
        return;
    }
    CDialog::OnCancel();
}

void CComminuteDlg::OnClose()
{
    if (g_nComminuteState.load() == TS_RUNNING) {
        ConfirmCancel();
        return;
    }
    CDialog::OnClose();
}

void CComminuteDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CString strText = theApp.m_langReader.GetValue(u"General Message", u"Color Egg in Comminute Dlg");
    if (strText.IsEmpty()) strText = u"To split big file into several chip ones.";
    AfxMessageBox(strText, MB_OK);
    CDialog::OnLButtonDblClk(nFlags, point);
}

void CComminuteDlg::OnBrowseSource()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    dlg.m_ofn.lpstrFilter = u"All Files (*.*)\0*.*\0";
    if (dlg.DoModal() == IDOK) m_editSource.SetWindowText(dlg.GetPathName());
}

void CComminuteDlg::OnBrowseFolder()
{
    CFolderPicker picker;
    if (picker.Browse()) SetDlgItemText(IDC_EDIT_FOLDER, picker.m_strPath);
}
