#pragma once
// Bitmaps that memory DCs draw into.

#include "framework/ui/CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP hBitmap);
    // A bitmap of nWidth x nHeight pixels that can be selected into a DC compatible with pDC
    // (of the same pixel density).
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
};
