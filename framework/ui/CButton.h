#pragma once
// A push button or a group box: the caption is its window text.

#include "framework/ui/CWnd.h"

class CButton : public CWnd {
protected:
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
};
