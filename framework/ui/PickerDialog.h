#pragma once
// Framework-internal: runs a picker. A test's hook answers it when one is installed; otherwise a
// Qt file dialog, set up by the caller, is shown. With an owner, the owner is disabled while the
// picker runs and the picker stays above it; with none, every window stays usable while the
// picker waits in its own loop. The picker is the desktop's own where its platform theme offers
// one (Qt's otherwise). Afterwards the focus is back on the button that opened it, or else on
// the control that had it, whether something was chosen or not.

#include "framework/ui/TestHooks.h"

#include <functional>

class QFileDialog;

// TRUE with the chosen path in strPath; FALSE for a cancel.
BOOL AfxRunPicker(AFX_PICKER_REQUEST request, const std::function<void(QFileDialog&)>& setup,
                  CString& strPath);
