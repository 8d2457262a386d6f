/*
 * Reads and sets the selection through the Qt combo box behind the window, with CB_ERR when there
 * is none.
 */
#include "framework/ui/CComboBox.h"

#include "framework/ui/DialogItems.h"

#include <QComboBox>

int CComboBox::GetCurSel() const
{
    auto* pCombo = qobject_cast<QComboBox*>(GetPeerWidget());
    return pCombo ? pCombo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    auto* pCombo = qobject_cast<QComboBox*>(GetPeerWidget());
    if (!pCombo) return CB_ERR;
    pCombo->setCurrentIndex(nSelect);
    // With 3 entries, 2 returns 2, while 3 and -1 both return CB_ERR.
    return nSelect >= 0 && nSelect < pCombo->count() ? nSelect : CB_ERR;
}

QWidget* CComboBox::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(WC_COMBOBOX, DWORD(cs.style), nullptr, pParent);
}
