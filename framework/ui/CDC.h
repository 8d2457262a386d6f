#pragma once
// A device context: drawing on a window during its paint, or into a bitmap (a memory DC).
// Coordinates are logical: device = logical - window origin. The clip is kept in device
// coordinates, so moving the origin moves the drawing but not the clip.
//
// A new DC has the font of the window it belongs to (a memory DC: that of the DC it is
// compatible with), its text and background colours, and the opaque background mode.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

class CBitmap;
class CFont;

class CDC {
public:
    CDC();
    // Deletes the DC it holds, unless it is only a temporary wrapper.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Output goes to m_hDC; m_hAttribDC is the same DC, kept for code that borrows both.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // The object that holds a DC, else a temporary wrapper that lives as long as the DC.
    static CDC* FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL DeleteDC();
    // A memory DC that draws like pDC (null: like the screen); it has no bitmap to draw into
    // until one is selected.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Printer DCs do not exist here, so only code that sets m_bPrinting makes this TRUE.
    BOOL IsPrinting() const { return m_bPrinting; }

    // Objects: each returns the object selected before, or null on failure. Bitmaps go into
    // memory DCs only.
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);

    // Attributes: each returns the previous value.
    COLORREF SetTextColor(COLORREF crColor);
    int SetBkMode(int nBkMode);  // TRANSPARENT or OPAQUE
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }

    // Clipping, in logical coordinates: NULLREGION when nothing is left, else SIMPLEREGION.
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    int GetClipBox(LPRECT lpRect) const;
    // Saves font, colours, mode, origin and clip; RestoreDC(-1) brings back the last saved.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // Drawing
    // Fills with a colour, which also becomes the background colour.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // DT_LEFT/DT_CENTER/DT_RIGHT, DT_TOP/DT_VCENTER/DT_BOTTOM (the last two with DT_SINGLELINE),
    // DT_WORDBREAK, DT_NOCLIP, DT_NOPREFIX ('&' otherwise underlines the next character and
    // "&&" is one '&'). nCount -1: up to the terminator. Returns the height of the text.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    // Copies a block from a memory DC's bitmap (SRCCOPY only).
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);

private:
    bool m_bTemporary = false;
};

// BOOL OnEraseBkgnd(CDC* pDC)  (pDC may be null: the erase comes before the paint's own DC)
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT { return AFX_THIS(p)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))); }},
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor): the parent's colour request for this control,
// reflected back to it; a null brush leaves the colours to the parent's default.
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { return reinterpret_cast<LRESULT>(AFX_THIS(p)->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)), UINT(l))); }},
