/*
 * Translates between LOGFONTW and QFont and makes font handles that carry both. Creation from
 * either form registers a new GDI object through AfxNewGdiObject, and CFont attaches such a handle
 * or looks up the object for one.
 */
#include "framework/ui/CFont.h"

#include "framework/ui/GdiImpl.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace {

QFont FontFromDescription(const LOGFONTW& lf)
{
    QFont font = QApplication::font();
    // The name may fill the whole array without a nul, so the scan is bounded. An empty name keeps
    // the application font's family.
    int nFace = 0;
    while (nFace < LF_FACESIZE && lf.lfFaceName[nFace]) ++nFace;
    if (nFace > 0) font.setFamily(QString::fromUtf16(lf.lfFaceName, nFace));
    // A negative height is the character height itself, and 0 leaves the application font's size.
    if (lf.lfHeight < 0) {
        font.setPixelSize(int(-lf.lfHeight));
    } else if (lf.lfHeight > 0) {
        // A cell height: scale the character height so that the whole line fits it.
        font.setPixelSize(int(lf.lfHeight));
        int nCell = QFontMetrics(font).height();
        // For a height of 20 whose line measures 25, the size becomes 400 / 25 = 16. The lower
        // bound of 1 is there because Qt refuses a pixel size of 0.
        if (nCell > 0) font.setPixelSize(std::max(1, int(lf.lfHeight * lf.lfHeight / nCell)));
    }
    // Qt's weights run from 1 to 1000, hence the clamp.
    font.setWeight(lf.lfWeight == FW_DONTCARE ? QFont::Normal : QFont::Weight(std::clamp<LONG>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

}  // namespace

void AfxDescribeFont(const QFont& qFont, LOGFONTW& lf)
{
    lf = LOGFONTW{};
    // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize would be -1.
    lf.lfHeight = -LONG(QFontInfo(qFont).pixelSize());
    lf.lfWeight = LONG(qFont.weight());
    lf.lfItalic = qFont.italic() ? 1 : 0;
    lf.lfUnderline = qFont.underline() ? 1 : 0;
    lf.lfStrikeOut = qFont.strikeOut() ? 1 : 0;
    // One place is left for the nul, which the cleared structure already holds.
    QString family = qFont.family().left(LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const WCHAR*>(family.utf16()), family.size(), lf.lfFaceName);
}

HFONT AfxCreateFont(const QFont& qFont)
{
    HGDIOBJ__* p = AfxNewGdiObject(HGDIOBJ__::Font);
    p->font = qFont;
    AfxDescribeFont(qFont, p->lf);
    return AfxGdiHandle<HFONT>(p);
}

HFONT CreateFontIndirectW(const LOGFONTW* lpLogFont)
{
    if (!lpLogFont) return nullptr;
    HGDIOBJ__* p = AfxNewGdiObject(HGDIOBJ__::Font);
    // The description is stored as given, so GetObject returns the caller's values and not those
    // of the font Qt chose.
    p->lf = *lpLogFont;
    p->font = FontFromDescription(*lpLogFont);
    return AfxGdiHandle<HFONT>(p);
}

CFont* CFont::FromHandle(HFONT hFont)
{
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(hFont);
    // The kind is checked first because the wrapper made below is a CFont whatever the handle is.
    if (!AfxIsGdiObject(h) || AfxGdiObject(h)->eKind != HGDIOBJ__::Font) return nullptr;
    return dynamic_cast<CFont*>(CGdiObject::FromHandle(h, [] () -> CGdiObject* { return new CFont; }));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont)
{
    if (m_hObject || !lpLogFont) return FALSE;
    return Attach(reinterpret_cast<HGDIOBJ>(CreateFontIndirectW(lpLogFont)));
}

