#pragma once
// Framework-internal seams that only framework/testing sets. Nothing in the program sets them,
// and there is no way from outside the process to do so.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

#include <functional>

// A message box about to be shown: its text, caption and type (the icon already resolved).
using AFX_MSGBOX_HOOK = std::function<int(const CString& strText, const CString& strCaption, UINT nType)>;
void AfxSetMessageBoxHook(AFX_MSGBOX_HOOK hook);
const AFX_MSGBOX_HOOK& AfxGetMessageBoxHook();
