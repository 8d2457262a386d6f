#include "framework/ui/PickerDialog.h"

#include "framework/ui/CWnd.h"
#include "framework/ui/QtString.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QWindow>

namespace {

AFX_PICKER_HOOK g_hook;

BOOL RunFileDialog(const std::function<void(QFileDialog&)>& setup, QWidget* pOwnerWidget, CString& strPath)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setup(dialog);
    bool bAccepted;
    if (pOwnerWidget) {
        dialog.winId();
        if (pOwnerWidget->windowHandle()) dialog.windowHandle()->setTransientParent(pOwnerWidget->windowHandle());
        bAccepted = dialog.exec() == QDialog::Accepted;
    } else {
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

BOOL AfxRunPicker(const AFX_PICKER_REQUEST& request, const std::function<void(QFileDialog&)>& setup,
                  CString& strPath)
{
    CWnd* pOwner = CWnd::FromHandle(request.hWndOwner);
    BOOL bEnableOwner = pOwner && pOwner->IsWindowEnabled();
    if (bEnableOwner) pOwner->EnableWindow(FALSE);
    BOOL bChosen = g_hook ? g_hook(request, strPath)
                          : RunFileDialog(setup, pOwner ? pOwner->GetPeerWidget()->window() : nullptr, strPath);
    // The owner may have gone while the picker ran.
    if (bEnableOwner && (pOwner = CWnd::FromHandle(request.hWndOwner))) pOwner->EnableWindow(TRUE);
    return bChosen;
}
