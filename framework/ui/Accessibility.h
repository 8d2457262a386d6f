#pragma once
// What assistive tools are told about a window beyond its text: a name and a description of its
// own, and the role of a link that they can follow.

#include "framework/ui/UserDefs.h"

// pszName replaces the name the window would get from its text or its label (null keeps it);
// pszDescription says more, such as a unit (null for none). pszToolTip, when given, is shown on
// hovering as well.
void AfxSetAccessibleText(HWND hWnd, LPCWSTR pszName, LPCWSTR pszDescription, LPCWSTR pszToolTip = nullptr);

// The window is read as a link named by its text, with one action that clicks it (a left
// button press and release at its centre).
void AfxSetAccessibleLink(HWND hWnd);

// Framework-internal: a group box is told to assistive tools as the label of the controls that
// lie inside its frame.
void AfxInstallGroupAccessibility();
