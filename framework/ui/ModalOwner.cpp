#include "framework/ui/ModalOwner.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Whether pOwner owns pWindow: a parent widget's window, or the transient parent on screen.
bool Owns(const QWidget* pOwner, const QWidget* pWindow)
{
    if (pWindow == pOwner) return false;
    if (QWidget* pParent = pWindow->parentWidget(); pParent && pParent->window() == pOwner) return true;
    const QWindow* pHandle = pWindow->windowHandle();
    return pHandle && pOwner->windowHandle() && pHandle->transientParent() == pOwner->windowHandle();
}

// The enabled window that pOwner's modal chain ends in: a window it owns that is enabled, or,
// through a disabled one, the enabled window that one owns. Null when there is none.
QWidget* EnabledOwnedWindow(const QWidget* pOwner, int nDepth = 0)
{
    if (nDepth > 16) return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && Owns(pOwner, w) && w->isEnabled()) return w;
    for (QWidget* w : windows)
        if (w->isVisible() && Owns(pOwner, w))
            if (QWidget* pDeeper = EnabledOwnedWindow(w, nDepth + 1)) return pDeeper;
    return nullptr;
}

}  // namespace

bool AfxRefusesClose(const QWidget* pWindow)
{
    return pWindow->isWindow() && !pWindow->isEnabled();
}

void AfxForwardActivation(QWidget* pWindow)
{
    if (!pWindow->isWindow()) return;
    QWidget* pTarget = pWindow->isEnabled() ? nullptr : EnabledOwnedWindow(pWindow);
    // A box that keeps every other window from input (application-modal) is the one to bring up.
    if (QWidget* pModal = QApplication::activeModalWidget(); !pTarget && pModal && pModal != pWindow &&
                                                               pModal->windowModality() == Qt::ApplicationModal)
        pTarget = pModal;
    if (!pTarget) return;
    // After the activation being handled now is over, or it would win again.
    QTimer::singleShot(0, pTarget, [p = QPointer<QWidget>(pTarget)] {
        if (!p || !p->isVisible()) return;
        p->raise();
        p->activateWindow();
    });
}
