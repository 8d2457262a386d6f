/*
 * Shows a modal message box and turns the button pressed into an ID. Caption, text and completed
 * type go first to the hook, if one is set, and its answer is returned without a box. Otherwise a
 * QMessageBox is built, placed over its owner and run until it is answered.
 */
#include "framework/ui/AfxMessageBox.h"

#include "framework/ui/BoxLayout.h"
#include "framework/ui/CWnd.h"
#include "framework/ui/QtString.h"
#include "framework/ui/TestHooks.h"

#include <QApplication>
#include <QMessageBox>

namespace {
AFX_MSGBOX_HOOK g_hook;
AFX_MSGBOX_CONTEXT g_context;

// A modal window is preferred, so that a box raised from a dialog belongs to that dialog; the
// application's main window is the last resort.
QWidget* BoxOwner()
{
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    CWnd* pMain = g_context.pfnOwner ? g_context.pfnOwner() : nullptr;
    return pMain ? pMain->GetPeerWidget() : nullptr;
}
}

void AfxSetMessageBoxContext(const AFX_MSGBOX_CONTEXT& context)
{
    g_context = context;
}

void AfxSetMessageBoxHook(AFX_MSGBOX_HOOK hook)
{
    g_hook = std::move(hook);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    // Filled in before the hook is called, so that the hook sees the same icon a user would.
    if ((nType & MB_ICONMASK) == 0) nType |= MB_ICONEXCLAMATION;
    CString strText(lpszText);
    CString strCaption(g_context.pfnCaption ? g_context.pfnCaption() : u"");
    if (g_hook) return g_hook(strText, strCaption, nType);

    QWidget* pOwner = BoxOwner();
    QMessageBox box(pOwner);
    box.setWindowTitle(AfxToQString(strCaption));
    // Qt would otherwise guess the format and could render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    AfxSetBoxText(box, AfxToQString(strText));
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    switch (nType & MB_TYPEMASK) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton((nType & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes);
        // Escape thus answers No, even when Yes is the default button.
        box.setEscapeButton(QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton((nType & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Set before the box is shown below, since a change of modality has no effect on a visible
    // window.
    box.setWindowModality(Qt::ApplicationModal);
    AfxShowBoxPlaced(box, pOwner);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    // A result that is none of the buttons above becomes the cautious IDNO for a Yes/No box, and
    // IDOK for the rest.
    default: return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strText;
    strText.LoadString(nIDPrompt);
    return AfxMessageBox(strText, nType, nIDHelp);
}
