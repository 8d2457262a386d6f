#pragma once
// Dialog units: a horizontal unit is a quarter of the dialog font's average character width (the
// average of its 52 Latin letters, kept exact rather than rounded to a pixel), a vertical unit an
// eighth of its height.

#include "framework/ui/UserDefs.h"

class QFont;

class CDialogUnits {
public:
    // nCharsWidth: the width of nChars average characters; nBaseY: the font's height.
    CDialogUnits(int nCharsWidth, int nChars, int nBaseY) : m_nCharsWidth(nCharsWidth), m_nChars(nChars), m_nBaseY(nBaseY) {}
    static CDialogUnits FromFont(const QFont& font);
    // The same units made larger by a factor across and down.
    CDialogUnits Scaled(double dScaleX, double dScaleY) const;

    int MapX(int x) const;
    int MapY(int y) const;
    // A rectangle at x, y of size cx by cy in dialog units, in pixels.
    CRect MapRect(int x, int y, int cx, int cy) const;

private:
    int m_nCharsWidth;
    int m_nChars;
    int m_nBaseY;
};
