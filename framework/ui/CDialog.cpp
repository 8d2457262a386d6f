/*
 * Builds a dialog from its template and runs it modally on an event loop of its own. DoModal
 * disables the owner, has CreateFromTemplate make the window and its controls and send
 * WM_INITDIALOG, then waits until EndDialog stops the loop. Esc and WM_CLOSE both turn into an
 * IDCANCEL command, so OnCancel decides what happens. The result and the continue flag are members
 * because EndDialog may be called before the loop exists. UpdateData moves data in either
 * direction through DoDataExchange.
 */
#include "framework/ui/CDialog.h"

#include "framework/ui/Accessibility.h"
#include "framework/ui/CDialogUnits.h"
#include "framework/ui/CWinApp.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/DialogItems.h"
#include "framework/ui/DialogTemplate.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

namespace {

// The dialog window: Esc (and anything else that would reject it) becomes IDCANCEL; Enter is
// QDialog's own: it clicks the default button, or the focused push button.
class CDialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    using QDialog::focusNextPrevChild;

    // Does not call QDialog::reject, so the dialog stays open unless the command's handler ends
    // it. A dialog without a cancel button still gets the command, with a null control handle.
    void reject() override
    {
        CWndPeer* p = CWndPeer::FromWidget(this);
        if (!p) return;
        CWnd* pCancel = p->Wnd()->GetDlgItem(IDCANCEL);
        p->Dispatch(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->GetSafeHwnd() : nullptr));
    }
};

// The fonts of the classic templates do not exist here; they stand for the desktop's UI font.
QFont DialogFont(const AFX_DLGTEMPLATE& tmpl)
{
    QString face = QString::fromUtf16(tmpl.pszFontName ? tmpl.pszFontName : u"");
    if (face.isEmpty() || face == u"System" || face == u"MS Sans Serif" || face == u"MS Shell Dlg")
        return QApplication::font();
    // The template's point size counts only together with a face of its own; the desktop font
    // above keeps its own size.
    return QFont(face, tmpl.nPointSize);
}

// Qt describes every titled window to the window manager as resizable (the Motif hints' resize
// function and handle). A dialog's frame is fixed: it offers moving, closing and only the boxes
// its style asks for, so that window managers that honour these hints draw no resize handle.
void SetDialogFrameHints(QWidget* pWidget, DWORD dwStyle)
{
#if QT_CONFIG(xcb)
    using XAtom = unsigned long;
    using PFN_XInternAtom = XAtom (*)(void* pDisplay, const char* pszName, int bOnlyIfExists);
    using PFN_XChangeProperty = int (*)(void* pDisplay, unsigned long window, XAtom property, XAtom type, int nFormat,
                                        int nMode, const unsigned char* pData, int nElements);
    using PFN_XFlush = int (*)(void* pDisplay);
    struct CX11 {
        void* pDisplay = nullptr;
        PFN_XChangeProperty pfnChangeProperty = nullptr;
        PFN_XFlush pfnFlush = nullptr;
        XAtom atomHints = 0;
    };
    // Runs once, for the first dialog, and its outcome serves all later ones.
    static const CX11 x11 = [] {
        CX11 x;
        // Null when Qt does not run on X11; the hints are then left out.
        auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        void* pDisplay = pX11 ? static_cast<void*>(pX11->display()) : nullptr;
        void* pLib = pDisplay ? dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL) : nullptr;
        if (!pLib) return x;
        auto pfnInternAtom = reinterpret_cast<PFN_XInternAtom>(dlsym(pLib, "XInternAtom"));
        x.pfnChangeProperty = reinterpret_cast<PFN_XChangeProperty>(dlsym(pLib, "XChangeProperty"));
        x.pfnFlush = reinterpret_cast<PFN_XFlush>(dlsym(pLib, "XFlush"));
        if (!pfnInternAtom || !x.pfnChangeProperty || !x.pfnFlush) return x;
        x.atomHints = pfnInternAtom(pDisplay, "_MOTIF_WM_HINTS", 0);
        // Set last, and only when every lookup has succeeded, so that testing pDisplay is enough
        // before the functions are used.
        x.pDisplay = x.atomHints ? pDisplay : nullptr;
        return x;
    }();
    if (!x11.pDisplay || !pWidget->windowHandle()) return;

    enum : unsigned long {
        MWM_HINTS_FUNCTIONS = 1, MWM_HINTS_DECORATIONS = 2,
        MWM_FUNC_MOVE = 4, MWM_FUNC_MINIMIZE = 8, MWM_FUNC_MAXIMIZE = 16, MWM_FUNC_CLOSE = 32,
        MWM_DECOR_BORDER = 2, MWM_DECOR_TITLE = 8, MWM_DECOR_MENU = 16, MWM_DECOR_MINIMIZE = 32,
        MWM_DECOR_MAXIMIZE = 64,
    };
    // Moving is always offered and resizing never. A style of WS_CAPTION | WS_SYSMENU gives
    // functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26.
    unsigned long functions = MWM_FUNC_MOVE;
    unsigned long decorations = MWM_DECOR_BORDER;
    if (dwStyle & WS_CAPTION) decorations |= MWM_DECOR_TITLE;
    if (dwStyle & WS_SYSMENU) {
        functions |= MWM_FUNC_CLOSE;
        decorations |= MWM_DECOR_MENU;
    }
    if (dwStyle & WS_MINIMIZEBOX) {
        functions |= MWM_FUNC_MINIMIZE;
        decorations |= MWM_DECOR_MINIMIZE;
    }
    if (dwStyle & WS_MAXIMIZEBOX) {
        functions |= MWM_FUNC_MAXIMIZE;
        decorations |= MWM_DECOR_MAXIMIZE;
    }
    // Format 32 properties are passed as longs.
    const unsigned long hints[5] = {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, functions, decorations, 0, 0};
    x11.pfnChangeProperty(x11.pDisplay, pWidget->windowHandle()->winId(), x11.atomHints, x11.atomHints, 32, 0,
                          reinterpret_cast<const unsigned char*>(hints), 5);
    // Xlib buffers requests; flushing sends the hints on without waiting for later traffic.
    x11.pfnFlush(x11.pDisplay);
#else
    (void)pWidget;
    (void)dwStyle;
#endif
}

void SetFocusTo(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, typing replaces it.
    if (auto* pEdit = qobject_cast<QLineEdit*>(w)) pEdit->selectAll();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog() = default;

QWidget* CDialog::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    auto* pDialog = new CDialogWidget(pParent);
    // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets only those
    // added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (cs.style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (cs.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    pDialog->setWindowFlags(flags);
    return pDialog;
}

// Leaves the dialog hidden. FALSE can come after the window exists, when a control could not be
// created, and DoModal then destroys what is left. It is also returned when the dialog was
// destroyed during WM_INITDIALOG.
BOOL CDialog::CreateFromTemplate(const AFX_DLGTEMPLATE& tmpl, CWnd* pOwner)
{
    QFont font = DialogFont(tmpl);
    CDialogUnits units = CDialogUnits::FromFont(font);
    // Styles with roomy controls, and large fonts, get the whole layout larger alike, so that no
    // control clips its text and none comes to overlap another.
    double dScaleX, dScaleY;
    AfxDlgItemsScale(tmpl.pItems, tmpl.nItems, units, font, dScaleX, dScaleY);
    // Done before any rectangle is mapped, since the frame and the controls must share the same
    // units.
    if (dScaleX > 1.0 || dScaleY > 1.0) units = units.Scaled(dScaleX, dScaleY);
    CRect rc = units.MapRect(0, 0, tmpl.cx, tmpl.cy);
    // The window must not appear before its controls are in place; DoModal shows it.
    DWORD dwStyle = tmpl.dwStyle & ~(WS_VISIBLE | WS_CHILD);
    if (!CreateEx(0, nullptr, tmpl.pszCaption, dwStyle, rc, nullptr, 0)) return FALSE;

    QWidget* pWidget = GetPeerWidget();
    pWidget->setFont(font);
    pWidget->setFixedSize(rc.Width(), rc.Height());
    // Asking for the id creates the native window. Without it windowHandle() could be null, and
    // both the frame hints and the transient parent need it.
    pWidget->winId();
    SetDialogFrameHints(pWidget, dwStyle);
    // The owner is not the widget's parent, which would make the dialog share the owner's
    // disabled state; it is the window's transient parent, which keeps the dialog above it.
    if (QWidget* pOwnerWidget = pOwner ? pOwner->GetPeerWidget() : nullptr) {
        if (pOwnerWidget->windowHandle()) pWidget->windowHandle()->setTransientParent(pOwnerWidget->windowHandle());
        QRect g = pOwnerWidget->frameGeometry();
        pWidget->move(g.center() - QPoint(rc.Width() / 2, rc.Height() / 2));
    } else if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        pWidget->move(pScreen->availableGeometry().center() - QPoint(rc.Width() / 2, rc.Height() / 2));
    }

    HWND hFirstTabStop = nullptr;
    HWND hPrevious = nullptr;
    for (size_t i = 0; i < tmpl.nItems; ++i) {
        const AFX_DLGITEM& item = tmpl.pItems[i];
        HWND h = AfxCreateDlgItem(item, units, this);
        if (!h) return FALSE;
        // The first enabled tab stop in template order is the default focus.
        if (!hFirstTabStop && (item.dwStyle & WS_TABSTOP) && !(item.dwStyle & WS_DISABLED)) hFirstTabStop = h;
        // Each item is handed over together with the one just before it, so the order of the
        // template matters here.
        if (i > 0) AfxLabelDlgItem(tmpl.pItems[i - 1], hPrevious, item, h);
        hPrevious = h;
    }
    for (size_t i = 0; i < tmpl.nAccess; ++i) {
        const AFX_DLGACCESS& a = tmpl.pAccess[i];
        if (CWnd* pItem = GetDlgItem(int(a.nID))) AfxSetAccessibleText(pItem->GetSafeHwnd(), a.pszName, a.pszDescription, a.pszToolTip);
    }

    // A nonzero answer asks for the default focus; zero leaves the focus as the handler set it.
    // m_hWnd is tested after the call because the handler may have destroyed the dialog.
    if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(hFirstTabStop), 0) && hFirstTabStop && m_hWnd) {
        // Looked up again by handle, and tested, because initialization may have removed or
        // disabled the control.
        if (CWndPeer* p = CWndPeer::FromHandle(hFirstTabStop); p && p->Widget()->isEnabled()) SetFocusTo(p->Widget());
    }
    return m_hWnd != nullptr;
}

// Returns the value given to EndDialog, or -1 when there is no template or the dialog could not be
// built.
INT_PTR CDialog::DoModal()
{
    const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (!pTemplate) return -1;

    CWnd* pOwner = GetSafeOwner(m_pParentWnd);
    // The owner is found again by its handle afterwards: it may have gone in the meantime.
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    // Remembered so that an owner that was already disabled, perhaps by another dialog, is not
    // enabled at the end.
    const BOOL bEnableOwner = hOwner && pOwner->IsWindowEnabled();
    if (bEnableOwner) pOwner->EnableWindow(FALSE);

    // Reset before creation because OnInitDialog may already call EndDialog. The dialog is then
    // never shown, but its result is still returned.
    m_nModalResult = -1;
    m_bContinueModal = TRUE;
    if (CreateFromTemplate(*pTemplate, pOwner) && m_bContinueModal) {
        QWidget* pWidget = GetPeerWidget();
        pWidget->show();
        pWidget->raise();
        pWidget->activateWindow();
        QEventLoop loop;
        m_pModalLoop = &loop;
        // Tested again because showing the window can run handlers. QEventLoop::exit has no effect
        // before exec, so an EndDialog made by then would otherwise be lost and the loop would not
        // stop.
        if (m_bContinueModal) loop.exec(QEventLoop::DialogExec);
        // The loop is a local object, so EndDialog must not reach it after this block.
        m_pModalLoop = nullptr;
    }
    m_bContinueModal = FALSE;

    // The owner comes back before the dialog goes, so that it is the window that gets activated.
    if (CWnd* pOwnerNow = bEnableOwner ? CWnd::FromHandle(hOwner) : nullptr) pOwnerNow->EnableWindow(TRUE);
    if (m_hWnd) {
        GetPeerWidget()->hide();
        DestroyWindow();
    }
    return m_nModalResult;
}

// Goes from the given window up to its top-level window, since that is the one to disable and
// centre on. Without a parent the main window is taken; a null result means no owner.
CWnd* CDialog::GetSafeOwner(CWnd* pParent)
{
    if (!pParent) return AfxGetMainWnd();
    QWidget* w = pParent->GetPeerWidget();
    CWndPeer* p = w ? CWndPeer::FromWidget(w->window()) : nullptr;
    return p ? p->Wnd() : nullptr;
}

// Only records the result and stops the loop. The window is destroyed later by DoModal, so the
// calling handler can still use the controls.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bContinueModal = FALSE;
    if (m_pModalLoop) m_pModalLoop->exit(0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // TRUE in lParam says that wParam is a control's handle and not a direction.
    if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), TRUE);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.HasFailed();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The result travels back to CreateFromTemplate, which sets the default focus when it is
    // nonzero.
    return OnInitDialog();
}

void CDialog::OnOK()
{
    // When the exchange fails the dialog stays open and no result is set.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        CWnd* pCancel = GetDlgItem(IDCANCEL);
        // Posted, so the command runs after this message has returned. The base class does not see
        // WM_CLOSE, and the window stays until OnCancel ends the dialog.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->GetSafeHwnd() : nullptr));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        auto* pWidget = dynamic_cast<CDialogWidget*>(GetPeerWidget());
        if (!pWidget) return 0;
        if (LOWORD(lParam)) {
            if (CWndPeer* p = CWndPeer::FromHandle(reinterpret_cast<HWND>(wParam))) SetFocusTo(p->Widget());
        } else {
            // Without a handle, wParam is the direction: 0 moves to the next control, anything
            // else to the previous one.
            pWidget->focusNextPrevChild(wParam == 0);
            // Sets the focus once more through SetFocusTo so that a line edit reached this way has
            // its text selected too.
            if (QWidget* w = pWidget->focusWidget()) SetFocusTo(w);
        }
        return 0;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
