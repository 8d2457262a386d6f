/*
 * Builds the top-level frame on a QMainWindow and keeps its menu, client pane and status bar in
 * step with the window. LoadFrame loads the resources and creates the window, OnCreate puts up the
 * menu, and RecalcLayout then hands the pane and the status bar to the Qt widgets. Menu prompts
 * arrive as status tip events, become WM_SETMESSAGESTRING and end in OnSetMessageString. OnDestroy
 * frees the menus, and PostNcDestroy deletes the object last.
 */
#include "framework/ui/CFrameWnd.h"

#include "framework/ui/CCmdUI.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/CWinApp.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Icon.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/WndClass.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace {

// The frame's client area. The pane stays a direct child of the frame, as its window is, and
// this keeps it over the area, inside the edge its styles ask for.
class CClientArea : public QFrame {
public:
    explicit CClientArea(QWidget* pParent) : QFrame(pParent) {}

    // Takes the pane to keep in place and draws the edge its styles ask for. A null pane leaves
    // the area empty.
    void SetPane(QWidget* pPane, DWORD dwStyle, DWORD dwExStyle)
    {
        m_pPane = pPane;
        // The sunken edge wins when both styles are set, so the two are never drawn together.
        if (dwExStyle & WS_EX_CLIENTEDGE) {
            setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        } else if (dwStyle & WS_BORDER) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
        } else {
            setFrameStyle(QFrame::NoFrame);
        }
        Place();
    }

protected:
    void resizeEvent(QResizeEvent* pEvent) override
    {
        QFrame::resizeEvent(pEvent);
        Place();
    }
    // The pane is a sibling of this area and does not move with it, for instance when a menu bar
    // appears above, so a move must place it again.
    void moveEvent(QMoveEvent* pEvent) override
    {
        QFrame::moveEvent(pEvent);
        Place();
    }

private:
    void Place()
    {
        if (!m_pPane) return;
        int nEdge = frameWidth();
        // Both widgets have the frame as parent, so geometry() can be used for the pane without
        // conversion. With an edge of 2, an area 100 wide leaves the pane 96.
        m_pPane->setGeometry(geometry().adjusted(nEdge, nEdge, -nEdge, -nEdge));
        // As siblings the two overlap, and without this the area could cover the pane.
        m_pPane->raise();
    }

    // Turns null by itself when the pane is destroyed, so a later resize touches nothing.
    QPointer<QWidget> m_pPane;
};

// The Qt window behind a frame. Its central widget is the client area, so QMainWindow works out
// the space left by the menu and status bars.
class CFrameWidget : public QMainWindow {
public:
    CFrameWidget() : m_pClient(new CClientArea(this))
    {
        setCentralWidget(m_pClient);
        // With nothing focusable inside, the frame itself takes the focus when activated.
        setFocusPolicy(Qt::StrongFocus);
    }

    CClientArea* const m_pClient;

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::StatusTip) return QMainWindow::event(pEvent);
        // A highlighted menu item's prompt becomes the frame's own message.
        if (CWndPeer* pPeer = CWndPeer::FromWidget(this)) {
            // The message carries a pointer into strTip, so the string has to live until Dispatch
            // returns. An empty tip brings back the idle message.
            CString strTip = AfxFromQString(static_cast<QStatusTipEvent*>(pEvent)->tip());
            pPeer->Dispatch(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(strTip.GetString()));
        }
        // Reported as handled, so QMainWindow does not write the tip to the status bar a second
        // time.
        return true;
    }
};

}  // namespace

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Left over only when no window was ever made.
    if (CMenu* pDefault = CMenu::FromHandle(m_hMenuDefault)) pDefault->DestroyMenu();
}

// The parent widget is ignored, as a frame is a top-level window.
QWidget* CFrameWnd::CreatePeerWidget(const CREATESTRUCT& cs, QWidget*)
{
    auto* pWidget = new CFrameWidget;
    if (cs.x == CW_USEDEFAULT || cs.cx <= 0 || cs.cy <= 0) {
        // The system's default size: three quarters of the screen's free area.
        if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
            // A free area of 1920 by 1040 gives 1440 by 780.
            QSize size = pScreen->availableGeometry().size() * 3 / 4;
            pWidget->resize(size);
        }
    }
    return pWidget;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext*)
{
    m_strTitle.LoadString(nIDResource);
    HICON hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource));
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, hIcon);
    // Loaded before CreateEx because OnCreate, which runs inside that call, reads it. Without a
    // menu resource the handle is null and the frame has no menu bar.
    m_hMenuDefault = ::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource));
    CRect rect(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    // A window that failed in WM_CREATE is destroyed, and this object with it.
    if (!CreateEx(0, lpszClass, m_strTitle, dwDefaultStyle, rect, pParentWnd, 0)) return FALSE;
    RecalcLayout();
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT)
{
    if (m_hMenuDefault) SetMenu(CMenu::FromHandle(m_hMenuDefault));
    return 0;
}

void CFrameWnd::OnDestroy()
{
    // The menu bar ends with the window, and so does the default menu if another replaced it.
    CMenu* pMenu = GetMenu();
    // The menu is taken off the window before it is destroyed, so the window keeps no handle to a
    // dead menu.
    SetMenu(nullptr);
    if (pMenu) pMenu->DestroyMenu();
    // When the default menu was the one just destroyed, FromHandle finds nothing and it is not
    // destroyed twice.
    if (CMenu* pDefault = CMenu::FromHandle(m_hMenuDefault)) pDefault->DestroyMenu();
    m_hMenuDefault = nullptr;
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    // The object must not be used after this, so it has to be the last step of the window's end.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* pApp = AfxGetApp();
    // Without an application object a command the frame does not handle stays unhandled.
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The system menu's entries are not commands of this program, so they are not updated.
    if (bSysMenu || !pPopupMenu) return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    // The count is read once. If a handler removes entries, the positions past the end give
    // UINT(-1) and are skipped below.
    UINT nCount = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < nCount; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(int(state.m_nIndex));
        // Separators and popup entries have no command to update.
        if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;
        state.DoUpdate(this, TRUE);
    }
}

void CFrameWnd::RecalcLayout()
{
    // Does nothing while there is no window.
    auto* pWidget = dynamic_cast<CFrameWidget*>(GetPeerWidget());
    if (!pWidget) return;
    CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST);
    // Without a pane the zero styles also remove the edge left by an earlier one.
    pWidget->m_pClient->SetPane(pPane ? pPane->GetPeerWidget() : nullptr, pPane ? pPane->GetStyle() : 0,
                                pPane ? pPane->GetExStyle() : 0);
    if (CWnd* pBar = GetDlgItem(AFX_IDW_STATUS_BAR))
        if (auto* pStatusBar = qobject_cast<QStatusBar*>(pBar->GetPeerWidget())) pWidget->setStatusBar(pStatusBar);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // A text travels in lParam and the ID of the other overload in wParam. A null text leaves both
    // 0, which shows the idle message.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, nID);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = GetDlgItem(AFX_IDW_STATUS_BAR);
    if (!pBar) return 0;
    CString strMessage;
    // The text wins when both are given. An ID is cut down to its prompt, the part before the line
    // break.
    if (lParam) strMessage = reinterpret_cast<LPCWSTR>(lParam);
    else if (wParam) strMessage = AfxLoadCommandPrompt(UINT(wParam));
    // Also catches an empty text and an ID whose prompt is empty.
    if (strMessage.IsEmpty()) strMessage = AfxLoadCommandPrompt(AFX_IDS_IDLEMESSAGE);
    pBar->SetWindowText(strMessage);
    return 0;
}
