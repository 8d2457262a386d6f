#pragma once
// A combo box: a list of texts of which one (or none) is selected.

#include "framework/ui/CWnd.h"

class CComboBox : public CWnd {
public:
    // The index of the selected entry, or CB_ERR when none is.
    int GetCurSel() const;
    // Selects entry nSelect (-1 selects none); returns it, or CB_ERR when there is no such entry.
    int SetCurSel(int nSelect);

protected:
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
};
