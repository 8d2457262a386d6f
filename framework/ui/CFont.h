/*
 * Declares the font wrapper, which inherits handle ownership and deletion from CGdiObject and adds
 * creation from a description.
 */
#pragma once
// Fonts, described by LOGFONTW.

#include "framework/ui/CGdiObject.h"
#include "framework/ui/LogFont.h"

HFONT CreateFontIndirectW(const LOGFONTW* lpLogFont);

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT hFont);
    // FALSE when the object already holds a handle or the description is null.
    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
};
