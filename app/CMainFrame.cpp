/*
 * Builds the main window and turns each file it is given into a modal dialog. A dropped file goes
 * straight to OpenFile, while OpenFileSoon queues its file in m_pendingFiles and posts
 * WM_OPEN_FILE, which OnOpenFile answers by taking the front entry. A modal dialog disables the
 * frame, so a file that arrives meanwhile stays queued. For that reason the handlers that run a
 * dialog call OpenPendingFiles once it has closed.
 */
#include "app/CMainFrame.h"

#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "chips/ChipNaming.h"

#include "res/Resource.h"

#include "framework/core/CFileException.h"
#include "framework/core/FileStatus.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/InstanceChannel.h"
#include "framework/ui/WndClass.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace {

const UINT g_indicators[] = {
    ID_SEPARATOR,  // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};

// Posted to the frame for each file of m_pendingFiles.
constexpr UINT WM_OPEN_FILE = WM_USER + 300;

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_FILE_COMMINUTE, OnFileComminute)
    ON_COMMAND(ID_FILE_MERGE, OnFileMerge)
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_OPEN_FILE, OnOpenFile)
END_MESSAGE_MAP()

CMainFrame::CMainFrame(std::function<CIniReader*()> languageTexts, std::function<SPLITOPTIONS()> splitOptions)
    : m_languageTexts(std::move(languageTexts)), m_splitOptions(std::move(splitOptions))
{
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // The empty rectangle is enough: the frame's layout gives the pane with this ID the area that
    // the bars leave free.
    if (!m_wndView.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST, nullptr))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) return -1;
    if (!m_wndStatusBar.SetIndicators(g_indicators, sizeof g_indicators / sizeof g_indicators[0])) return -1;
    ::DragAcceptFiles(m_hWnd, TRUE);
    return 0;
}

// The view adds WS_EX_CLIENTEDGE to itself, so the frame drops its own and only one sunken edge is
// drawn.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // No class icon: start-up gives the frame its large icon.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

void CMainFrame::OnSetFocus(CWnd*)
{
    m_wndView.SetFocus();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnFileComminute()
{
    // Both functions are asked anew for each dialog, so a choice made in the menu since the last
    // one applies. Calling an empty std::function throws, hence the test and the default options.
    CComminuteDlg dlg(m_languageTexts(), m_splitOptions ? m_splitOptions() : SPLITOPTIONS{});
    dlg.DoModal();
    OpenPendingFiles();
}

void CMainFrame::OnFileMerge()
{
    CMergeDlg dlg(m_languageTexts());
    dlg.DoModal();
    OpenPendingFiles();
}

void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT nCount = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    CString strPath;
    if (nCount == 1) {
        // The length returned leaves out the closing null: a path of 12 characters needs a buffer
        // of 13. The name must be copied out before DragFinish frees the handle.
        std::vector<WCHAR> buffer(::DragQueryFileW(hDropInfo, 0, nullptr, 0) + 1);
        ::DragQueryFileW(hDropInfo, 0, buffer.data(), UINT(buffer.size()));
        strPath = buffer.data();
    }
    ::DragFinish(hDropInfo);

    if (nCount != 1) {
        AfxMessageBox(IDP_DROP_ONE_FILE);
        return;
    }
    OpenFile(strPath);
    OpenPendingFiles();
}

void CMainFrame::OpenFileSoon(const CString& strPath, BOOL bActivate)
{
    m_pendingFiles.push_back({strPath, bActivate});
    PostMessage(WM_OPEN_FILE);
}

LRESULT CMainFrame::OnOpenFile(WPARAM, LPARAM)
{
    // Messages can outnumber files: OpenPendingFiles may post one while that of OpenFileSoon is
    // still in the queue.
    if (m_pendingFiles.empty()) return 0;
    const PENDINGFILE file = m_pendingFiles.front();
    m_pendingFiles.pop_front();
    if (file.bActivate) AfxActivateProgram();
    // While a dialog runs the frame is disabled: the file waits until that dialog has closed.
    if (!IsWindowEnabled()) {
        // Back at the front, the file keeps its turn. The flag is cleared because the program has
        // already been activated for it.
        m_pendingFiles.push_front({file.strPath, FALSE});
        return 0;
    }
    OpenFile(file.strPath);
    OpenPendingFiles();
    return 0;
}

void CMainFrame::OpenPendingFiles()
{
    // One message is enough for the whole queue, since OnOpenFile calls this again after each file
    // it opens.
    if (!m_pendingFiles.empty()) PostMessage(WM_OPEN_FILE);
}

void CMainFrame::OpenFile(const CString& strPath)
{
    // A name given on the command line may name nothing at all.
    if (AfxGetFileKind(strPath) == AFX_FILE_MISSING) {
        // The exception is built only for its message text and is not thrown.
        AfxMessageBox(CFileException(CFileException::fileNotFound, ENOENT, strPath).GetErrorMessage(), MB_ICONSTOP);
        return;
    }
    if (AfxGetFileKind(strPath) != AFX_FILE_REGULAR) {
        AfxMessageBox(IDP_DROP_NOT_A_FILE);
        return;
    }
    if (IsHeaderChipPath(strPath)) {
        CMergeDlg dlg(m_languageTexts());
        // The path has to be set before DoModal, which returns only when the dialog has closed.
        dlg.SetInitialHeaderChip(strPath);
        dlg.DoModal();
        return;
    }
    CComminuteDlg dlg(m_languageTexts(), m_splitOptions ? m_splitOptions() : SPLITOPTIONS{});
    dlg.SetInitialSource(strPath);
    dlg.DoModal();
}
