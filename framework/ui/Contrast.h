#pragma once
// Legible colours: the contrast between two colours as the web's accessibility guidelines
// measure it, and text colours that reach their minimum for normal text (4.5:1) on whatever
// palette the desktop has.

#include "framework/ui/UserDefs.h"

// The minimum contrast of normal text with its background.
constexpr double AFX_MIN_TEXT_CONTRAST = 4.5;

// The contrast ratio of two colours, from 1 (alike) to 21 (black and white).
double AfxContrastRatio(COLORREF cr1, COLORREF cr2);

// TRUE when the desktop's palette is dark: its text is lighter than the ground it is written on.
BOOL AfxIsDarkPalette();

// cr itself when it reaches AFX_MIN_TEXT_CONTRAST against crAgainst; otherwise cr mixed with
// black or white, whichever lies away from crAgainst, as little as it takes to reach it.
COLORREF AfxContrastingColor(COLORREF cr, COLORREF crAgainst);

// The colour to write text in on crBack: crSpecified while the palette is light and crSpecified
// is legible on crBack; otherwise the desktop's colour nRoleIndex (a COLOR_ index), made legible.
COLORREF AfxLegibleTextColor(COLORREF crSpecified, int nRoleIndex, COLORREF crBack);
