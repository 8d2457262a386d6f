/*
 * Draws text, fills and bitmap blocks through a QPainter on a widget or on the pixmap of a
 * selected bitmap. The attribute setters change only the state stored in the DC; AfxPainterOf
 * opens the painter when it is first needed and loads that whole state into it before each drawing
 * call. The painter then stays open until AfxEndPainter, for instance when another bitmap is
 * selected. A CDC either holds a DC and deletes it in its destructor, or is a temporary wrapper
 * that the DC itself owns.
 */
#include "framework/ui/CDC.h"

#include "framework/ui/CBitmap.h"
#include "framework/ui/CFont.h"
#include "framework/ui/GdiImpl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <unordered_set>
#include <utility>

namespace {

// Both creation functions enter their DC here and AfxDeleteDC takes it out. Looking a handle up in
// the set does not dereference it, so a handle to a deleted DC can be turned away.
std::unordered_set<HDC__*>& LiveDCs()
{
    static std::unordered_set<HDC__*> live;
    return live;
}

QColor ToQColor(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

COLORREF FromQColor(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

QRect ToQRect(const RECT& r)
{
    // Passes width and height because QRect's own right and bottom are inclusive: a RECT from 10
    // to 30 is 20 wide, while QRect::right() gives 29.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A new memory DC's bitmap: nothing to draw into.
HBITMAP StockBitmap()
{
    static HBITMAP h = [] {
        HGDIOBJ__* p = AfxNewGdiObject(HGDIOBJ__::Bitmap);
        p->bStock = true;
        return AfxGdiHandle<HBITMAP>(p);
    }();
    return h;
}

// Left and top are the fallbacks when no other alignment bit is set. Vertical alignment counts
// only with DT_SINGLELINE: DT_CENTER | DT_VCENTER alone gives AlignHCenter | AlignTop.
int QtFlags(UINT nFormat)
{
    int f = (nFormat & DT_CENTER) ? Qt::AlignHCenter : (nFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (nFormat & DT_SINGLELINE)
        f |= Qt::TextSingleLine | ((nFormat & DT_VCENTER) ? Qt::AlignVCenter : (nFormat & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    else
        f |= Qt::AlignTop;
    if (nFormat & DT_WORDBREAK) f |= Qt::TextWordWrap;
    if (nFormat & DT_NOCLIP) f |= Qt::TextDontClip;
    if (!(nFormat & DT_NOPREFIX)) f |= Qt::TextShowMnemonic;
    return f;
}

}  // namespace

HDC AfxCreateWidgetDC(QWidget* pWidget, const QRect& rcUpdate)
{
    auto* h = new HDC__;
    h->pWidget = pWidget;
    h->dDpr = pWidget->devicePixelRatioF();
    AFX_DCSTATE& s = h->state;
    s.rcClip = rcUpdate.intersected(pWidget->rect());
    s.font = pWidget->font();
    s.crText = FromQColor(pWidget->palette().color(QPalette::WindowText));
    s.crBk = FromQColor(pWidget->palette().color(QPalette::Window));
    // Kept apart from the current state: memory DCs made from this one start from these defaults,
    // whatever has been selected or set since.
    h->stateDefault = s;
    LiveDCs().insert(h);
    return h;
}

HDC AfxCreateMemoryDC(HDC hCompatible)
{
    auto* h = new HDC__;
    h->hBitmap = StockBitmap();
    if (hCompatible) {
        h->dDpr = hCompatible->dDpr;
        h->state = hCompatible->stateDefault;
    } else {
        h->dDpr = qApp ? qApp->devicePixelRatio() : 1.0;
        h->state.font = QApplication::font();
        h->state.crText = RGB(0, 0, 0);
        h->state.crBk = RGB(255, 255, 255);
    }
    // An empty clip makes AfxPainterOf return null, so nothing is drawn until SelectObject sets
    // the clip from a bitmap.
    h->state.rcClip = QRect();
    h->state.ptOrg = QPoint();
    h->state.hFont = nullptr;
    h->stateDefault = h->state;
    LiveDCs().insert(h);
    return h;
}

void AfxEndPainter(HDC hDC)
{
    if (hDC && hDC->painter.isActive()) hDC->painter.end();
}

void AfxDeleteDC(HDC hDC)
{
    // Erasing comes first and doubles as the test: a second call with the same handle returns here
    // without touching the freed DC.
    if (!hDC || !LiveDCs().erase(hDC)) return;
    AfxEndPainter(hDC);
    // Releases the bitmap, which could otherwise not be selected into another DC.
    if (HGDIOBJ__* b = AfxGdiObject(hDC->hBitmap); b && b->hSelectedInto == hDC) b->hSelectedInto = nullptr;
    if (hDC->pDefaultFont) {
        hDC->pDefaultFont->bStock = false;
        DeleteObject(AfxGdiHandle<HGDIOBJ>(hDC->pDefaultFont));
    }
    // Empties the CDC that holds this DC, so that its destructor does not delete the DC again.
    if (hDC->pPermanent) hDC->pPermanent->m_hDC = hDC->pPermanent->m_hAttribDC = nullptr;
    delete hDC;
}

// Returns a painter set up for the next drawing call, or null when the clip is empty or there is
// nothing to paint on. The state is loaded afresh each time, so changes made through the setters
// need no painter of their own.
QPainter* AfxPainterOf(HDC hDC)
{
    if (!hDC || hDC->state.rcClip.isEmpty()) return nullptr;
    QPainter& p = hDC->painter;
    if (!p.isActive()) {
        QPaintDevice* pDevice = hDC->pWidget;
        if (!pDevice) {
            HGDIOBJ__* b = AfxGdiObject(hDC->hBitmap);
            if (!b || b->pixmap.isNull()) return nullptr;
            pDevice = &b->pixmap;
        }
        if (!p.begin(pDevice)) return nullptr;
    }
    const AFX_DCSTATE& s = hDC->state;
    p.resetTransform();
    // The clip goes in before the translation because it is in device coordinates. With the origin
    // at (10, 20), logical point (10, 20) then lands on device point (0, 0).
    p.setClipRect(s.rcClip);
    p.translate(-s.ptOrg);
    p.setFont(s.font);
    p.setPen(ToQColor(s.crText));
    p.setBackground(ToQColor(s.crBk));
    p.setBackgroundMode(s.nBkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    return &p;
}

int AfxDrawText(HDC hDC, const QRect& rcLogical, int nQtFlags, const QString& text)
{
    if (!hDC) return 0;
    QRect rcDrawn;
    // Without a painter the text is still measured with the DC's font, so a caller gets a height
    // even where nothing can be drawn.
    if (QPainter* p = AfxPainterOf(hDC)) p->drawText(rcLogical, nQtFlags, text, &rcDrawn);
    else rcDrawn = QFontMetrics(hDC->state.font).boundingRect(rcLogical, nQtFlags, text);
    return rcDrawn.height();
}

CDC::CDC() = default;

CDC::~CDC()
{
    if (!m_bTemporary && m_hDC) DeleteDC();
}

HDC AfxHdcOf(const CDC* pDC)
{
    return pDC ? pDC->GetSafeHdc() : nullptr;
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC || !LiveDCs().count(hDC)) return nullptr;
    if (hDC->pPermanent) return hDC->pPermanent;
    if (!hDC->pTemporary) {
        // Made at the first request and then reused. The temporary mark keeps the wrapper's
        // destructor from deleting the DC that owns it.
        hDC->pTemporary = std::make_unique<CDC>();
        hDC->pTemporary->m_bTemporary = true;
        hDC->pTemporary->m_hDC = hDC->pTemporary->m_hAttribDC = hDC;
    }
    return hDC->pTemporary.get();
}

BOOL CDC::Attach(HDC hDC)
{
    if (m_hDC || !hDC || !LiveDCs().count(hDC)) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    // The first object attached stays the one FromHandle returns. A later one holds the handle
    // too, but Detach clears the link only for the object it points to.
    if (!hDC->pPermanent) hDC->pPermanent = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h && LiveDCs().count(h) && h->pPermanent == this) h->pPermanent = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    // Detaching first leaves this object empty before the DC is freed.
    AfxDeleteDC(Detach());
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    if (m_hDC) return FALSE;
    return Attach(AfxCreateMemoryDC(pDC ? pDC->m_hDC : nullptr));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!m_hDC || !pFont || !AfxIsGdiObject(pFont->m_hObject)) return nullptr;
    AFX_DCSTATE& s = m_hDC->state;
    HFONT hPrev = s.hFont;
    if (!hPrev) {
        // The default font is handed out as an object of its own, so that it can go back in.
        if (!m_hDC->pDefaultFont) {
            // Built from the default state once per DC and freed with it in AfxDeleteDC.
            m_hDC->pDefaultFont = AfxGdiObject(AfxCreateFont(m_hDC->stateDefault.font));
            m_hDC->pDefaultFont->bStock = true;
        }
        hPrev = AfxGdiHandle<HFONT>(m_hDC->pDefaultFont);
    }
    HGDIOBJ__* pNew = AfxGdiObject(pFont->m_hObject);
    s.hFont = AfxGdiHandle<HFONT>(pNew);
    // The font is copied into the state, and the painter takes it up at the next AfxPainterOf.
    s.font = pNew->font;
    return CFont::FromHandle(hPrev);
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_hDC || m_hDC->pWidget || !pBitmap || !AfxIsGdiObject(pBitmap->m_hObject)) return nullptr;
    HGDIOBJ__* pNew = AfxGdiObject(pBitmap->m_hObject);
    // A bitmap can be in only one DC at a time; selecting it again into the same DC is allowed.
    if (pNew->hSelectedInto && pNew->hSelectedInto != m_hDC) return nullptr;
    // The open painter still works on the old pixmap. Ending it makes the next AfxPainterOf begin
    // on the new one.
    AfxEndPainter(m_hDC);
    HBITMAP hPrev = m_hDC->hBitmap;
    if (HGDIOBJ__* pOld = AfxGdiObject(hPrev); pOld && pOld->hSelectedInto == m_hDC) pOld->hSelectedInto = nullptr;
    m_hDC->hBitmap = AfxGdiHandle<HBITMAP>(pNew);
    // The stock bitmap is shared by all memory DCs, so it is not tied to one.
    if (!pNew->bStock) pNew->hSelectedInto = m_hDC;
    // Replaces any earlier clip by the whole bitmap, in device-independent units: a pixmap of 200
    // by 100 pixels with ratio 2 gives a clip of 100 by 50.
    m_hDC->state.rcClip = QRect(QPoint(0, 0), pNew->pixmap.deviceIndependentSize().toSize());
    return CBitmap::FromHandle(hPrev);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    if (!m_hDC) return 0;
    return std::exchange(m_hDC->state.crText, crColor);
}

int CDC::SetBkMode(int nBkMode)
{
    if (!m_hDC || (nBkMode != TRANSPARENT && nBkMode != OPAQUE)) return 0;
    return std::exchange(m_hDC->state.nBkMode, nBkMode);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    if (!m_hDC) return CPoint();
    QPoint prev = std::exchange(m_hDC->state.ptOrg, QPoint(x, y));
    return CPoint(prev.x(), prev.y());
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (!m_hDC) return NULLREGION;
    AFX_DCSTATE& s = m_hDC->state;
    // Logical to device: with the origin at (10, 20), the rectangle (10, 20)-(30, 40) clips to (0,
    // 0)-(20, 20). The clip can only shrink here; RestoreDC brings a larger one back.
    s.rcClip = s.rcClip.intersected(QRect(x1, y1, x2 - x1, y2 - y1).translated(-s.ptOrg));
    return s.rcClip.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (!m_hDC || m_hDC->state.rcClip.isEmpty()) return NULLREGION;
    // The reverse of the shift in IntersectClipRect, so the box follows the current origin.
    QRect r = m_hDC->state.rcClip.translated(m_hDC->state.ptOrg);
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return SIMPLEREGION;
}

int CDC::SaveDC()
{
    if (!m_hDC) return 0;
    m_hDC->saved.push_back(m_hDC->state);
    // The level number counts from 1 and is what RestoreDC takes.
    return int(m_hDC->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    if (!m_hDC) return FALSE;
    int n = int(m_hDC->saved.size());
    // With 3 saved states, -1 becomes 3 + 1 - 1 = 3, the last one, and -3 becomes 1. Zero and
    // levels beyond the stack fail below.
    int i = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (i < 1 || i > n) return FALSE;
    m_hDC->state = m_hDC->saved[size_t(i - 1)];
    // The restored level goes as well as those above it: restoring level 2 of 3 leaves one.
    m_hDC->saved.resize(size_t(i - 1));
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!m_hDC) return;
    // The background colour changes even when the rectangle is empty and nothing is filled.
    m_hDC->state.crBk = clr;
    QRect r = ToQRect(*lpRect);
    if (r.isEmpty()) return;
    if (QPainter* p = AfxPainterOf(m_hDC)) p->fillRect(r, ToQColor(clr));
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (!m_hDC || !lpszString || !lpRect) return 0;
    QString text = nCount < 0 ? QString::fromUtf16(lpszString) : QString::fromUtf16(lpszString, nCount);
    return AfxDrawText(m_hDC, ToQRect(*lpRect), QtFlags(nFormat), text);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (!m_hDC || !pSrcDC || !pSrcDC->m_hDC || pSrcDC->m_hDC == m_hDC || dwRop != SRCCOPY) return FALSE;
    HDC hSrc = pSrcDC->m_hDC;
    HGDIOBJ__* b = AfxGdiObject(hSrc->hBitmap);
    if (!b || b->pixmap.isNull()) return FALSE;
    // The source must be finished before it is read.
    AfxEndPainter(hSrc);
    QPainter* p = AfxPainterOf(m_hDC);
    // With an empty clip there was nothing to copy, which counts as success; any other lack of a
    // painter is a failure.
    if (!p) return m_hDC->state.rcClip.isEmpty();
    QPoint ptSrc = QPoint(xSrc, ySrc) - hSrc->state.ptOrg;
    qreal d = b->pixmap.devicePixelRatio();
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    // The target is in logical units but the source is in pixmap pixels. With ratio 2, a block of
    // 50 by 20 at source point (10, 5) is read from pixel (20, 10) at 100 by 40.
    p->drawPixmap(QRectF(x, y, nWidth, nHeight), b->pixmap, QRectF(ptSrc.x() * d, ptSrc.y() * d, nWidth * d, nHeight * d));
    p->restore();
    return TRUE;
}
