/*
 * Finds the wrapper for a bitmap handle, and creates pixmaps at the density of a DC.
 */
#include "framework/ui/CBitmap.h"

#include "framework/ui/GdiImpl.h"

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(hBitmap);
    // The handle must be known to be live before its kind is read.
    if (!AfxIsGdiObject(h) || AfxGdiObject(h)->eKind != HGDIOBJ__::Bitmap) return nullptr;
    return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(h, [] () -> CGdiObject* { return new CBitmap; }));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // An object that already holds a bitmap refuses a second one.
    if (m_hObject || nWidth < 0 || nHeight < 0) return FALSE;
    HDC hDC = AfxHdcOf(pDC);
    qreal dDpr = hDC ? hDC->dDpr : 1.0;
    HGDIOBJ__* p = AfxNewGdiObject(HGDIOBJ__::Bitmap);
    // At a density of 1.5, 100 x 30 becomes 150 x 45 device pixels.
    p->pixmap = QPixmap(qRound(nWidth * dDpr), qRound(nHeight * dDpr));
    p->pixmap.setDevicePixelRatio(dDpr);
    return Attach(AfxGdiHandle<HGDIOBJ>(p));
}
