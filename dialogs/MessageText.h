#pragma once
// Texts of the dialogs' message boxes that carry a detail.

#include "framework/core/CString.h"

// String nIDPrompt of the string table with strDetail in place of its %s.
CString LoadMessageText(UINT nIDPrompt, const CString& strDetail);
