#pragma once
// Drives real windows in tests: runs a dialog modally with a script from inside its loop, pumps
// events until something holds, and reaches a dialog's controls.

#include "framework/ui/CDialog.h"

#include <functional>

class QWidget;

// Runs dlg modally; script runs from inside its loop and never after this has returned. A script
// that leaves the dialog running fails the test and ends it with -2; so does a dialog that never
// opened.
INT_PTR RunModal(CDialog& dlg, const std::function<void()>& script);

// Pumps events until done() holds; false when it still does not after a minute.
bool PumpUntil(const std::function<bool()>& done);

QWidget* Control(const CWnd& dlg, int nID);
CString TextOf(const CWnd& dlg, int nID);
