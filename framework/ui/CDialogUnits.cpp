/*
 * Converts dialog units to pixels by whole-number ratios. A font is measured once in FromFont, and
 * MapX and MapY then multiply before dividing, so the fraction of the average letter width counts
 * until the final rounding.
 */
#include "framework/ui/CDialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <cmath>

namespace {
int MulDiv(int n, int nNumerator, int nDenominator)
{
    // The product is formed in 64 bits, so large coordinates do not overflow before the division.
    long long v = (long long)n * nNumerator;
    // Rounded to nearest, halves away from zero.
    return int(v >= 0 ? (v + nDenominator / 2) / nDenominator : (v - nDenominator / 2) / nDenominator);
}
}

CDialogUnits CDialogUnits::FromFont(const QFont& font)
{
    QFontMetrics fm(font);
    return CDialogUnits(fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")), 52,
                        fm.height());
}

CDialogUnits CDialogUnits::Scaled(double dScaleX, double dScaleY) const
{
    return CDialogUnits(int(std::ceil(m_nCharsWidth * dScaleX)), m_nChars, int(std::ceil(m_nBaseY * dScaleY)));
}

int CDialogUnits::MapX(int x) const
{
    // With 52 letters 364 pixels wide, x = 10 gives 3640 / 208 = 17.5, rounded to 18.
    return MulDiv(x, m_nCharsWidth, 4 * m_nChars);
}

int CDialogUnits::MapY(int y) const
{
    return MulDiv(y, m_nBaseY, 8);
}

CRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const
{
    // The far edges are mapped, not the sizes, so rectangles that touch in dialog units also touch
    // in pixels.
    return CRect(MapX(x), MapY(y), MapX(x + cx), MapY(y + cy));
}
