#pragma once
// Texts of the dialogs' message boxes that carry a detail.

#include "framework/core/CString.h"

// String nIDPrompt of the string table with strDetail in place of its %s.
CString LoadMessageText(UINT nIDPrompt, const CString& strDetail);

struct WORKERFAILURE;

// What made a worker's run fail, in the user's language: the message of the string table (the
// language file's text where it has one) with its inserts; a file failure as the sentence for its
// cause naming the file, then the system's reason in parentheses, in the system's own English
// words for an errno the string table does not word.
CString WordFailure(const WORKERFAILURE& failure);
