#pragma once
// Framework-internal: a window that is disabled because it owns a modal window behaves as the
// platform's windows do. A close request (close box, Alt+F4, the window manager's close) is
// refused, and activating it brings forward the enabled window it owns, which takes the keyboard.

class QWidget;

// Whether a close request for the top-level window pWindow is refused.
bool AfxRefusesClose(const QWidget* pWindow);

// pWindow has just become the active window. When it is disabled, or a modal box keeps it from
// input, the window it owns (its deepest enabled one, or the box) is raised and activated instead.
void AfxForwardActivation(QWidget* pWindow);
