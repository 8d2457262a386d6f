#pragma once
// A DC that collects one paint in a bitmap and copies it to the target DC in one block when it
// goes, so that the screen never shows a half-drawn picture. The caller draws in the target's
// coordinates. A printer target is drawn on directly.

#include "framework/ui/CBitmap.h"
#include "framework/ui/CDC.h"

class COffscreenDC : public CDC {
public:
    explicit COffscreenDC(CDC* pDC);
    ~COffscreenDC() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap;
    CDC* m_pTargetDC;
    CRect m_rcArea;
    BOOL m_bOffscreen;
};
