#pragma once
// The message-box texts of a language file: section "Message Box", one key per string ID written
// in decimal ("61207"), a backslash and an n standing for a line break. What a file gives takes the place of the English string table's text; what
// it leaves out, or leaves empty, keeps the English text.

#include "framework/core/CString.h"

inline constexpr WCHAR MESSAGE_SECTION[] = u"Message Box";

// The string IDs that the section may give: every message box text, the sentences of the file
// errors and the system's reasons after them, and the progress line's pieces. Other keys of the section are not used.
extern const UINT g_messageIDs[];
extern const int MESSAGE_ID_COUNT;

// Reads the section of the language file at strPath alone (texts that earlier files gave do not
// stay) and shows its texts from now on. A file that cannot be read changes nothing: FALSE.
BOOL UseMessageTexts(const CString& strPath);
// The English string table's texts only.
void UseEnglishMessageTexts();
