#pragma once
// A single-line edit. Setting its text reports EN_CHANGE to the parent, also when the text stays
// the same.

#include "framework/ui/CWnd.h"

class CEdit : public CWnd {
protected:
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
