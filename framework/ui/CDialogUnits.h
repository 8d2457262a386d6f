#pragma once
// Dialog units: a horizontal unit is a quarter of the dialog font's average character width, a
// vertical unit an eighth of its height.

#include "framework/ui/UserDefs.h"

class QFont;

class CDialogUnits {
public:
    CDialogUnits(int nBaseX, int nBaseY) : m_nBaseX(nBaseX), m_nBaseY(nBaseY) {}
    // The base units of a font: the average width of the 52 Latin letters, and the line height.
    static CDialogUnits FromFont(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    int MapX(int x) const;
    int MapY(int y) const;
    // A rectangle at x, y of size cx by cy in dialog units, in pixels.
    CRect MapRect(int x, int y, int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};
