#pragma once
// A progress bar control (window class "msctls_progress32"), range 0 to 100 when new.

#include "framework/ui/CWnd.h"

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange32(int nLower, int nUpper);
    // Returns the previous position.
    int SetPos(int nPos);
    int GetPos() const;

protected:
    // The same widget as a progress bar of a dialog template: a QProgressBar without text.
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
};
