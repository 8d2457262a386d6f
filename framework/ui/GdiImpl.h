#pragma once
// Framework-internal: what GDI object and device-context handles stand for. A DC draws with a
// QPainter that it begins on first use and ends whenever its device must be read or changed; the
// DC's own fields (clip, origin, font, colours) are the truth and are applied to each new painter.

#include "framework/ui/LogFont.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <memory>
#include <vector>

class CDC;
class CGdiObject;
class QWidget;

struct HGDIOBJ__ {
    enum EKind { Font, Bitmap, Brush } eKind;
    bool bStock = false;
    LOGFONTW lf{};                 // a font: its description...
    QFont font;                    // ...and what Qt draws with
    QPixmap pixmap;                // a bitmap (null for the stock one of a new memory DC)
    HDC hSelectedInto = nullptr;   // the memory DC a bitmap is selected into
    bool bHollow = false;          // a brush that paints nothing
    CGdiObject* pPermanent = nullptr;
    std::unique_ptr<CGdiObject> pTemporary;

    explicit HGDIOBJ__(EKind e) : eKind(e) {}
};

struct AFX_DCSTATE {
    QRect rcClip;                  // device coordinates
    QPoint ptOrg;                  // the window origin: logical ptOrg is device (0, 0)
    HFONT hFont = nullptr;         // null: the DC's default font
    QFont font;
    COLORREF crText = 0;
    COLORREF crBk = 0;
    int nBkMode = OPAQUE;
};

struct HDC__ {
    QWidget* pWidget = nullptr;    // a paint DC draws on a widget...
    HBITMAP hBitmap = nullptr;     // ...a memory DC on its selected bitmap
    qreal dDpr = 1.0;              // device pixels per pixel, for compatible bitmaps
    QPainter painter;
    AFX_DCSTATE state;
    AFX_DCSTATE stateDefault;      // what the DC started with, for compatible DCs
    std::vector<AFX_DCSTATE> saved;
    HGDIOBJ__* pDefaultFont = nullptr;  // made when first selected out, owned by the DC
    CDC* pPermanent = nullptr;
    std::unique_ptr<CDC> pTemporary;
};

template <class H> inline HGDIOBJ__* AfxGdiObject(H h) { return reinterpret_cast<HGDIOBJ__*>(h); }
template <class H> inline H AfxGdiHandle(HGDIOBJ__* p) { return reinterpret_cast<H>(p); }

// Whether h is a live GDI object of the framework.
bool AfxIsGdiObject(HGDIOBJ h);
HGDIOBJ__* AfxNewGdiObject(HGDIOBJ__::EKind eKind);
// A new font handle describing qFont.
HFONT AfxCreateFont(const QFont& qFont);
void AfxDescribeFont(const QFont& qFont, LOGFONTW& lf);

// A DC on pWidget for one paint event, clipped to rcUpdate (widget coordinates). It starts with
// the widget's font, its palette's text and window colours, and the opaque background mode.
HDC AfxCreateWidgetDC(QWidget* pWidget, const QRect& rcUpdate);
HDC AfxCreateMemoryDC(HDC hCompatible);
// The DC of a CDC object; null for a null object or one with no DC.
HDC AfxHdcOf(const CDC* pDC);
void AfxDeleteDC(HDC hDC);
// The DC's painter, begun and in the DC's state; null when there is nothing to draw on.
QPainter* AfxPainterOf(HDC hDC);
// Ends the DC's painter, so that its device can be read or replaced.
void AfxEndPainter(HDC hDC);
// Draws text with Qt alignment flags into rcLogical in the DC's font, colour and background mode.
// Returns the height of the text.
int AfxDrawText(HDC hDC, const QRect& rcLogical, int nQtFlags, const QString& text);
