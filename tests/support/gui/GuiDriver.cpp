/*
 * Lets a test act on a dialog while DoModal blocks, by queuing the script on a timer that the
 * dialog's own event loop fires.
 */
#include "support/gui/GuiDriver.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

INT_PTR RunModal(CDialog& dlg, const std::function<void()>& script)
{
    bool bRan = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        bRan = true;
        script();
        if (dlg.ContinueModal()) {
            ADD_FAILURE() << "the dialog is still open after its script";
            dlg.EndDialog(-2);
        }
    });
    // Started before DoModal, as nothing after that call runs until the dialog ends; the timer
    // waits for an event loop.
    timer.start(0);
    INT_PTR nResult = dlg.DoModal();
    EXPECT_TRUE(bRan) << "the dialog did not open: " << nResult;
    return nResult;
}

bool PumpUntil(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Tested before the deadline, so a condition that already holds returns true without pumping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QWidget* Control(const CWnd& dlg, int nID)
{
    CWnd* pCtl = dlg.GetDlgItem(nID);
    return pCtl ? pCtl->GetPeerWidget() : nullptr;
}

CString TextOf(const CWnd& dlg, int nID)
{
    CString s;
    dlg.GetDlgItemText(nID, s);
    return s;
}
