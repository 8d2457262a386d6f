#pragma once
// The DC of a window's paint: made by BeginPaint while WM_PAINT is being handled, clipped to the
// area that needs painting. The area counts as painted (validated) when the paint ends, whatever
// was drawn.

#include "framework/ui/CDC.h"

class CWnd;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;  // the update rectangle, client coordinates
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Outside the window's WM_PAINT the DC has nothing to paint (an empty update rectangle).
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};
