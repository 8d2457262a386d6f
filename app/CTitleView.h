#pragma once
// The main window's client area: the product title, centred.

#include "framework/ui/CWnd.h"

class CTitleView : public CWnd {
public:
    CTitleView();
    ~CTitleView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
