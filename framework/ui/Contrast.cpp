/*
 * Reduces colours to relative luminances, compares them as a ratio, and steps a colour towards
 * black or white until the ratio suffices. AfxLegibleTextColor picks the starting colour and
 * leaves the adjusting to AfxContrastingColor.
 */
#include "framework/ui/Contrast.h"

#include "framework/ui/SysColor.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(BYTE b)
{
    double c = b / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF cr)
{
    return 0.2126 * Linear(GetRValue(cr)) + 0.7152 * Linear(GetGValue(cr)) + 0.0722 * Linear(GetBValue(cr));
}

BYTE Mix(BYTE from, BYTE to, int nStep, int nSteps)
{
    // The difference may be negative, hence int; division truncates towards zero, so 200 towards 0
    // at step 1 of 64 gives 200 - 3 = 197.
    return BYTE(from + (int(to) - int(from)) * nStep / nSteps);
}

}  // namespace

double AfxContrastRatio(COLORREF cr1, COLORREF cr2)
{
    double l1 = Luminance(cr1), l2 = Luminance(cr2);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

BOOL AfxIsDarkPalette()
{
    return Luminance(GetSysColor(COLOR_WINDOWTEXT)) > Luminance(GetSysColor(COLOR_WINDOW));
}

COLORREF AfxContrastingColor(COLORREF cr, COLORREF crAgainst)
{
    if (AfxContrastRatio(cr, crAgainst) >= AFX_MIN_TEXT_CONTRAST) return cr;
    // Black reaches the minimum on a ground that white does not, and the other way round: the
    // boundary is the luminance at which both contrast equally.
    const COLORREF crTo = Luminance(crAgainst) > std::sqrt(1.05 * 0.05) - 0.05 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    // At the boundary luminance, about 0.179, black and white both give about 4.58:1, so crTo
    // itself reaches 4.5:1 on any ground and the final return is legible too.
    constexpr int kSteps = 64;
    for (int i = 1; i < kSteps; ++i) {
        COLORREF crMixed = RGB(Mix(GetRValue(cr), GetRValue(crTo), i, kSteps), Mix(GetGValue(cr), GetGValue(crTo), i, kSteps),
                               Mix(GetBValue(cr), GetBValue(crTo), i, kSteps));
        if (AfxContrastRatio(crMixed, crAgainst) >= AFX_MIN_TEXT_CONTRAST) return crMixed;
    }
    return crTo;
}

COLORREF AfxLegibleTextColor(COLORREF crSpecified, int nRoleIndex, COLORREF crBack)
{
    // A dark palette drops crSpecified even where it would be legible.
    if (!AfxIsDarkPalette() && AfxContrastRatio(crSpecified, crBack) >= AFX_MIN_TEXT_CONTRAST) return crSpecified;
    return AfxContrastingColor(GetSysColor(nRoleIndex), crBack);
}
