/*
 * Asks for one path through the installed hook or a Qt file dialog, with the same steps around
 * either. The start folder is settled first, the owner is disabled while the question runs and
 * enabled again after it, a chosen path is remembered for later calls, and the focus is put back
 * last. The hook and the two remembered folders are process-wide variables without a lock.
 */
#include "framework/ui/PickerDialog.h"

#include "framework/ui/CWnd.h"
#include "framework/ui/DialogItems.h"
#include "framework/ui/QtString.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>

namespace {

AFX_PICKER_HOOK g_hook;
// Where the pickers of this run were last answered.
CString g_strLastFileFolder;
CString g_strLastFolder;

CString StartFolder(const AFX_PICKER_REQUEST& request)
{
    if (!request.strFolder.IsEmpty()) return request.strFolder;
    if (!g_strLastFileFolder.IsEmpty()) return g_strLastFileFolder;
    if (!g_strLastFolder.IsEmpty()) return g_strLastFolder;
    return AfxFromQString(QDir::homePath());
}

void Remember(const AFX_PICKER_REQUEST& request, const CString& strPath)
{
    // A file leaves only its folder behind: picking /a/b.txt stores /a, while a picked folder is
    // stored whole.
    if (request.bFolder) g_strLastFolder = strPath;
    else g_strLastFileFolder = AfxFromQString(QFileInfo(AfxToQString(strPath)).absolutePath());
}

BOOL RunFileDialog(const AFX_PICKER_REQUEST& request, const std::function<void(QFileDialog&)>& setup,
                   QWidget* pOwnerWidget, CString& strPath)
{
    QFileDialog dialog;
    dialog.setDirectory(AfxToQString(request.strFolder));
    setup(dialog);
    bool bAccepted;
    if (pOwnerWidget) {
        // Forces the native window into being; until then windowHandle() is null and could take no
        // transient parent.
        dialog.winId();
        if (pOwnerWidget->windowHandle()) dialog.windowHandle()->setTransientParent(pOwnerWidget->windowHandle());
        bAccepted = dialog.exec() == QDialog::Accepted;
    } else {
        // exec() would make the dialog modal, so this branch shows it and waits in a local loop
        // that finished() ends.
        dialog.setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.show();
        loop.exec(QEventLoop::DialogExec);
        bAccepted = dialog.result() == QDialog::Accepted;
    }
    if (!bAccepted || dialog.selectedFiles().isEmpty()) return FALSE;
    strPath = AfxFromQString(dialog.selectedFiles().first());
    return TRUE;
}

}  // namespace

void AfxSetPickerHook(AFX_PICKER_HOOK hook)
{
    g_hook = std::move(hook);
}

BOOL AfxRunPicker(AFX_PICKER_REQUEST request, const std::function<void(QFileDialog&)>& setup,
                  CString& strPath)
{
    request.strFolder = StartFolder(request);
    // Read before the owner is disabled, since disabling a window takes the focus from the control
    // inside it.
    QPointer<QWidget> pReturnTo = AfxClickedButton();
    if (!pReturnTo) pReturnTo = QApplication::focusWidget();
    CWnd* pOwner = CWnd::FromHandle(request.hWndOwner);
    // An owner that was already disabled stays so: only one disabled here is enabled again.
    BOOL bEnableOwner = pOwner && pOwner->IsWindowEnabled();
    if (bEnableOwner) pOwner->EnableWindow(FALSE);
    BOOL bChosen = g_hook ? g_hook(request, strPath)
                          : RunFileDialog(request, setup, pOwner ? pOwner->GetPeerWidget()->window() : nullptr, strPath);
    // The owner may have gone while the picker ran.
    if (bEnableOwner && (pOwner = CWnd::FromHandle(request.hWndOwner))) pOwner->EnableWindow(TRUE);
    if (bChosen) Remember(request, strPath);
    // The owner has to be enabled by now, or a button inside it would fail the isEnabled() test.
    if (pReturnTo && pReturnTo->isEnabled() && pReturnTo->isVisible()) {
        pReturnTo->window()->activateWindow();
        pReturnTo->setFocus(Qt::OtherFocusReason);
    }
    return bChosen;
}
