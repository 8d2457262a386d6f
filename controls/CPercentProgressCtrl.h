#pragma once
// The progress bar of the transfer dialogs. It paints itself: a filled and an empty part in two
// solid colours and, when switched on, a centred text (the percentage, or a label set with
// SetWindowText) whose characters change colour where they cross the boundary. It keeps its own
// range and position, and repaints only when the filled width changes by a pixel.

#include "framework/core/CString.h"
#include "framework/ui/CDC.h"
#include "framework/ui/CProgressCtrl.h"

class CPercentProgressCtrl : public CProgressCtrl {
public:
    CPercentProgressCtrl();
    ~CPercentProgressCtrl() override;

    void ShowPercent(BOOL bShow);
    void SetBarRange(int nLower, int nUpper);
    // Returns the previous position, or -1 (and stores nothing) when there is no window.
    int SetBarPos(int nPos);

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    int m_nPos;
    int m_nStep;
    int m_nUpper;
    int m_nLower;
    CString m_strLabel;
    BOOL m_bShowPercent;
    int m_nFilledWidth;
    COLORREF m_crFill;
    COLORREF m_crEmpty;
    COLORREF m_crTextOnEmpty;
    COLORREF m_crTextOnFill;
};
