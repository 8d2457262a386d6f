#include "framework/ui/CDialog.h"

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

namespace {

// The dialog window: Esc (and anything else that would reject it) becomes IDCANCEL; Enter is
// QDialog's own: it clicks the default button, or the focused push button.
class CDialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    using QDialog::focusNextPrevChild;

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
    return QFont(face, tmpl.nPointSize);
}

void SetFocusTo(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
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
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (cs.style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (cs.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    pDialog->setWindowFlags(flags);
    return pDialog;
}

BOOL CDialog::CreateFromTemplate(const AFX_DLGTEMPLATE& tmpl, CWnd* pOwner)
{
    QFont font = DialogFont(tmpl);
    CDialogUnits units = CDialogUnits::FromFont(font);
    CRect rc = units.MapRect(0, 0, tmpl.cx, tmpl.cy);
    DWORD dwStyle = tmpl.dwStyle & ~(WS_VISIBLE | WS_CHILD);
    if (!CreateEx(0, nullptr, tmpl.pszCaption, dwStyle, rc, nullptr, 0)) return FALSE;

    QWidget* pWidget = GetPeerWidget();
    pWidget->setFont(font);
    pWidget->setFixedSize(rc.Width(), rc.Height());
    // The owner is not the widget's parent, which would make the dialog share the owner's
    // disabled state; it is the window's transient parent, which keeps the dialog above it.
    if (QWidget* pOwnerWidget = pOwner ? pOwner->GetPeerWidget() : nullptr) {
        pWidget->winId();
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
        if (!hFirstTabStop && (item.dwStyle & WS_TABSTOP) && !(item.dwStyle & WS_DISABLED)) hFirstTabStop = h;
        if (i > 0) AfxLabelDlgItem(tmpl.pItems[i - 1], hPrevious, item, h);
        hPrevious = h;
    }

    if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(hFirstTabStop), 0) && hFirstTabStop && m_hWnd) {
        if (CWndPeer* p = CWndPeer::FromHandle(hFirstTabStop); p && p->Widget()->isEnabled()) SetFocusTo(p->Widget());
    }
    return m_hWnd != nullptr;
}

INT_PTR CDialog::DoModal()
{
    const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (!pTemplate) return -1;

    CWnd* pOwner = GetSafeOwner(m_pParentWnd);
    // The owner is found again by its handle afterwards: it may have gone in the meantime.
    const HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    const BOOL bEnableOwner = hOwner && pOwner->IsWindowEnabled();
    if (bEnableOwner) pOwner->EnableWindow(FALSE);

    m_nModalResult = -1;
    m_bContinueModal = TRUE;
    if (CreateFromTemplate(*pTemplate, pOwner) && m_bContinueModal) {
        QWidget* pWidget = GetPeerWidget();
        pWidget->show();
        pWidget->raise();
        pWidget->activateWindow();
        QEventLoop loop;
        m_pModalLoop = &loop;
        if (m_bContinueModal) loop.exec(QEventLoop::DialogExec);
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

CWnd* CDialog::GetSafeOwner(CWnd* pParent)
{
    if (!pParent) return AfxGetMainWnd();
    QWidget* w = pParent->GetPeerWidget();
    CWndPeer* p = w ? CWndPeer::FromWidget(w->window()) : nullptr;
    return p ? p->Wnd() : nullptr;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bContinueModal = FALSE;
    if (m_pModalLoop) m_pModalLoop->exit(0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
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
    return OnInitDialog();
}

void CDialog::OnOK()
{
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
        PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(pCancel ? pCancel->GetSafeHwnd() : nullptr));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        auto* pWidget = dynamic_cast<CDialogWidget*>(GetPeerWidget());
        if (!pWidget) return 0;
        if (LOWORD(lParam)) {
            if (CWndPeer* p = CWndPeer::FromHandle(reinterpret_cast<HWND>(wParam))) SetFocusTo(p->Widget());
        } else {
            pWidget->focusNextPrevChild(wParam == 0);
            if (QWidget* w = pWidget->focusWidget()) SetFocusTo(w);
        }
        return 0;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
