#include "framework/ui/PickerDialog.h"

#include "framework/ui/CWnd.h"
#include "framework/ui/TestHooks.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QWindow>

namespace {
AFX_PICKER_HOOK g_hook;
}

void AfxSetPickerHook(AFX_PICKER_HOOK hook)
{
    g_hook = std::move(hook);
}

const AFX_PICKER_HOOK& AfxGetPickerHook()
{
    return g_hook;
}

BOOL AfxRunPickerDialog(QFileDialog& dialog, HWND hWndOwner)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    CWnd* pOwner = CWnd::FromHandle(hWndOwner);
    if (!pOwner) {
        dialog.setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.show();
        loop.exec(QEventLoop::DialogExec);
        return dialog.result() == QDialog::Accepted;
    }
    BOOL bEnableOwner = pOwner->IsWindowEnabled();
    if (bEnableOwner) pOwner->EnableWindow(FALSE);
    QWidget* pOwnerWidget = pOwner->GetPeerWidget()->window();
    dialog.winId();
    if (pOwnerWidget->windowHandle()) dialog.windowHandle()->setTransientParent(pOwnerWidget->windowHandle());
    BOOL bAccepted = dialog.exec() == QDialog::Accepted;
    // The handle may have gone while the picker ran.
    if (bEnableOwner && (pOwner = CWnd::FromHandle(hWndOwner))) pOwner->EnableWindow(TRUE);
    return bAccepted;
}
