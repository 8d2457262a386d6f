#pragma once
// A static control: a text label (window class "Static").

#include "framework/ui/CWnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = IDC_STATIC);

protected:
    // The same widget as a static of a dialog template: a plain-text QLabel aligned by SS_LEFT,
    // SS_CENTER or SS_RIGHT.
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
};
