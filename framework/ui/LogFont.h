#pragma once
// The description of a font, as fonts are created from and read back.

#include "framework/ui/UserDefs.h"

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
