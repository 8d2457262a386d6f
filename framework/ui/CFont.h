#pragma once
// Fonts, described by LOGFONTW.

#include "framework/ui/CGdiObject.h"

struct LOGFONTW {
    LONG lfHeight;       // < 0: the character height in pixels; > 0: the cell height; 0: default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;       // FW_NORMAL, FW_BOLD, ...
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LPLOGFONTW = LOGFONTW*;

HFONT CreateFontIndirectW(const LOGFONTW* lpLogFont);

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT hFont);
    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
    int GetLogFont(LOGFONTW* pLogFont) const;
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
};
