/*
 * Has the shared control maker build the widget from the button class and style.
 */
#include "framework/ui/CButton.h"

#include "framework/ui/DialogItems.h"

QWidget* CButton::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(WC_BUTTON, DWORD(cs.style), nullptr, pParent);
}
