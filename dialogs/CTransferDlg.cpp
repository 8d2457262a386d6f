/*
 * Carries a transfer dialog through one run, from refused entries to the message at its end.
 * StartRun disables the inputs and starts the worker, progress messages and a timer feed the same
 * line and caption, and OnRunDone either ends the dialog or makes it ready again. The saved
 * caption doubles as the mark that a run is being shown: StartRun fills it and EndProgressLine
 * empties it. Closing goes through KeepOpenForWorker, so that the window outlives the worker that
 * reports to it.
 */
#include "dialogs/CTransferDlg.h"

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "dialogs/CFolderPicker.h"
#include "dialogs/MessageText.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/CFileDialog.h"
#include "framework/ui/DesktopNotify.h"
#include "res/Resource.h"

namespace {
// A run shorter than this is watched to its end; a longer one may have lost the user's attention.
constexpr std::chrono::seconds NOTIFY_AFTER{10};
// The timer that redraws the line of a run that follows a hashing; twice per line's interval, so
// that a tick that comes early does not skip a line.
constexpr UINT_PTR IDT_PROGRESS_LINE = 1;
constexpr UINT PROGRESS_LINE_TICK = UINT(CProgressLine::INTERVAL.count() / 2);
}

BEGIN_MESSAGE_MAP(CTransferDlg, CDialog)
    ON_WM_CLOSE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTransferDlg::CTransferDlg(UINT nIDTemplate, const TRANSFERKIND& kind, CIniReader* pTexts, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_kind(kind), m_pTexts(pTexts)
{
}

// Has to run before StartRun, which uses the bar without a null check. The controls are held as
// plain pointers and must live as long as the dialog uses them.
void CTransferDlg::SetRunControls(CPercentProgressCtrl* pBar, std::initializer_list<CWnd*> inputs)
{
    m_pBar = pBar;
    m_inputs.assign(inputs);
}

CString CTransferDlg::LanguageText(const CString& strSection, const CString& strKey)
{
    return m_pTexts ? m_pTexts->GetValue(strSection, strKey) : CString();
}

void CTransferDlg::ApplyLanguageTexts(const CString& strSection, std::initializer_list<LANGTEXT> texts)
{
    if (!IsLanguageLoaded()) return;
    for (const LANGTEXT& text : texts) text.pWnd->SetWindowText(LanguageText(strSection, text.pszKey));
}

void CTransferDlg::ShowGreeting(const CString& strKey, const CString& strDefault)
{
    CString strText = LanguageText(u"General Message", strKey);
    if (strText.IsEmpty()) strText = strDefault;
    AfxMessageBox(strText, MB_OK);
}

void CTransferDlg::Refuse(UINT nIDPrompt, int nIDFocus)
{
    CString strText;
    strText.LoadString(nIDPrompt);
    Refuse(strText, nIDFocus);
}

void CTransferDlg::Refuse(const CString& strText, int nIDFocus)
{
    AfxMessageBox(strText);
    // Focus moves only after the box has closed, and an ID without a control in this dialog just
    // leaves the focus alone.
    if (CWnd* pField = GetDlgItem(nIDFocus)) GotoDlgCtrl(pField);
}

void CTransferDlg::RefusePathTooLong(const CString& strPath, int nIDFocus)
{
    Refuse(LoadMessageText(IDP_PATH_TOO_LONG, strPath), nIDFocus);
}

void CTransferDlg::RefuseNotRegular(const CString& strPath, int nIDFocus)
{
    Refuse(LoadMessageText(IDP_NOT_REGULAR_FILE, strPath), nIDFocus);
}

void CTransferDlg::ReportFileError(const CFileException& e)
{
    AfxMessageBox(e.GetErrorMessage(), MB_ICONSTOP);
}

// The caller's *pFile is written only on success and keeps its old content otherwise. A file that
// fails to open is reported without moving the focus.
BOOL CTransferDlg::CheckFileToRead(const CString& strPath, int nIDFocus, READABLEFILE* pFile)
{
    const READABLEFILE file = CheckReadableFile(strPath);
    switch (file.verdict) {
    case FileVerdict::ok:
        if (pFile) *pFile = file;
        return TRUE;
    case FileVerdict::notRegular:
        RefuseNotRegular(strPath, nIDFocus);
        return FALSE;
    case FileVerdict::fileError:
        ReportFileError(file.error);
        return FALSE;
    }
    return FALSE;
}

void CTransferDlg::PickFile(LPCTSTR pszFilter, CWnd& edit)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    // The constructor got no filter, so it is set in the structure here and has to be there before
    // DoModal.
    dlg.m_ofn.lpstrFilter = pszFilter;
    if (dlg.DoModal() == IDOK) edit.SetWindowText(dlg.GetPathName());
}

void CTransferDlg::OnBrowseFolder()
{
    CFolderPicker picker;
    if (picker.Browse()) SetDlgItemText(IDC_EDIT_FOLDER, picker.m_strPath);
}

BOOL CTransferDlg::AskReplace(const CString& strPath)
{
    return AfxMessageBox(LoadMessageText(IDP_CONFIRM_REPLACE, strPath), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// TRUE means that the worker still lives and the user has been told, so the caller must stop;
// FALSE lets it go on.
BOOL CTransferDlg::RefuseWhileWorkerAlive()
{
    if (!IsWorkerAlive(m_kind.worker)) return FALSE;
    AfxMessageBox(IDP_WORKER_STILL_ALIVE);
    return TRUE;
}

// Held until the next StartRun takes it; a second call before then replaces the first.
void CTransferDlg::SetHashProgress(std::function<ULONGLONG()> hashed)
{
    m_hashProgress = std::move(hashed);
}

BOOL CTransferDlg::StartRun(const RUNSIZE& size)
{
    m_pBar->ShowPercent(TRUE);
    m_pBar->SetBarRange(0, int(size.nBlockTotal));
    m_pBar->SetBarPos(0);
    for (CWnd* pInput : m_inputs) pInput->EnableWindow(FALSE);
    // Saved before the first progress line is drawn, since that line writes a percentage into the
    // window's caption and needs a non-empty saved one to appear at all.
    m_strCaption = GetWindowText();
    m_tRunStart = CProgressLine::Clock::now();
    m_line.Start(size.nBytes, size.nBlockTotal, size.nChips, size.nBlocksPerChip, m_tRunStart, std::move(m_hashProgress));
    // A moved-from std::function has an unspecified value, so it is cleared to keep a later run
    // without hashing from following this one's count.
    m_hashProgress = nullptr;
    if (m_line.FollowsHashing()) SetTimer(IDT_PROGRESS_LINE, PROGRESS_LINE_TICK);
    // Draws the zero state and resets the copied count before the worker exists, so that a timer
    // tick cannot use the count of an earlier run.
    OnRunProgress(0, 0);

    if (!StartWorker(m_kind.worker, m_hWnd)) {
        AfxMessageBox(IDP_WORKER_NOT_STARTED, MB_ICONERROR);
        RestoreForAnotherAttempt();
        return FALSE;
    }
    return TRUE;
}

LRESULT CTransferDlg::OnRunProgress(WPARAM wParam, LPARAM)
{
    const LRESULT nResult = m_pBar->SetBarPos(int(wParam));
    // Kept for the timer, which redraws with the last copied count while only the hashing
    // advances.
    m_nBlocksCopied = UINT(wParam);
    ShowProgressLine(m_nBlocksCopied);
    return nResult;
}

void CTransferDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == IDT_PROGRESS_LINE) ShowProgressLine(m_nBlocksCopied);
}

void CTransferDlg::ShowProgressLine(UINT nBlocks)
{
    CString strLine;
    // The caption test comes first so that a late message or tick after the end draws nothing. A
    // reset line has a total of 0 and would otherwise report 100 percent.
    if (!m_strCaption.IsEmpty() && m_line.Update(nBlocks, CProgressLine::Clock::now(), strLine)) {
        SetDlgItemText(IDC_STATIC_PROGRESS_LINE, strLine);
        // The percentage leads, so that it shows in a narrow taskbar entry.
        CString strCaption;
        strCaption.Format(u"%u%% %s", m_line.GetPercent(), m_strCaption);
        SetWindowText(strCaption);
        AfxSetLauncherProgress(TRUE, m_line.GetPercent() / 100.0);
    }
}

void CTransferDlg::EndProgressLine(const CString& strText)
{
    KillTimer(IDT_PROGRESS_LINE);
    // What the line's hashing count reads may go with the run.
    m_line = CProgressLine();
    // Makes a second call harmless: OnRunDone ends the line with its text, then
    // RestoreForAnotherAttempt ends it again and stops here, without another notification.
    if (m_strCaption.IsEmpty()) return;
    SetDlgItemText(IDC_STATIC_PROGRESS_LINE, CString());
    SetWindowText(m_strCaption);
    AfxSetLauncherProgress(FALSE, 0);
    if (!strText.IsEmpty() && CProgressLine::Clock::now() - m_tRunStart >= NOTIFY_AFTER && !AfxIsWindowActive(this))
        AfxNotify(m_strCaption, strText);
    m_strCaption.Empty();
}

// The finished case closes the dialog and returns early. Canceled, open-failed and I/O-failed runs
// only choose a text and share the steps after the switch, while an unknown code changes nothing.
LRESULT CTransferDlg::OnRunDone(WPARAM wParam, LPARAM)
{
    CString strText;
    switch (wParam) {
    case TR_FINISHED:
        strText.LoadString(m_kind.nIDFinished);
        EndProgressLine(strText);
        AfxMessageBox(strText);
        // The base's OK, not the dialog's own: no new run starts.
        CDialog::OnOK();
        return 0;
    case TR_CANCELED:
        strText.LoadString(m_kind.nIDCanceled);
        break;
    case TR_OPEN_FAILED:
        strText.LoadString(m_kind.nIDOpenFailed);
        break;
    case TR_IO_FAILED:
        // A run whose output already has its name did its job; only a later step failed, and the
        // note says which, without calling the run failed.
        if (m_kind.worker.failure.IsOutputComplete()) strText = WordFailure(m_kind.worker.failure.Get());
        else strText = LoadMessageText(m_kind.nIDIoFailed, WordFailure(m_kind.worker.failure.Get()));
        break;
    default:
        return 0;
    }
    // Applies to a canceled run as well as a failed one. The addition is joined before the line
    // ends, so that the notification and the box carry the same text.
    if (m_kind.pfnAfterFailure) {
        const CString strMore = m_kind.pfnAfterFailure(m_kind.worker);
        if (!strMore.IsEmpty()) strText += u"\n" + strMore;
    }
    // Comes before the box because a modal box keeps handling messages, and a timer still running
    // would go on redrawing the line behind it.
    EndProgressLine(strText);
    AfxMessageBox(strText, MB_ICONERROR);
    RestoreForAnotherAttempt();
    return 0;
}

// Also used when the worker could not start; ending the line without a text then means no
// notification.
void CTransferDlg::RestoreForAnotherAttempt()
{
    EndProgressLine();
    for (CWnd* pInput : m_inputs) pInput->EnableWindow(TRUE);
    m_pBar->SetBarPos(0);
    m_pBar->ShowPercent(FALSE);
}

BOOL CTransferDlg::KeepOpenForWorker()
{
    if (m_kind.worker.nState.load() == TS_RUNNING) {
        // Yes only asks the worker to stop. The dialog stays open on either answer, and OnRunDone
        // makes it ready again once the worker reports the cancel.
        if (AfxMessageBox(m_kind.nIDConfirmCancel, MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_kind.worker.nState.store(TS_CANCEL);
        return TRUE;
    }
    // A cancelled worker that has not ended yet would outlive the window it reports to.
    return RefuseWhileWorkerAlive();
}

void CTransferDlg::OnCancel()
{
    // The same test guards OnClose, so Esc and the close box cannot end the dialog by different
    // rules.
    if (KeepOpenForWorker()) return;
    CDialog::OnCancel();
}

void CTransferDlg::OnClose()
{
    if (KeepOpenForWorker()) return;
    CDialog::OnClose();
}
