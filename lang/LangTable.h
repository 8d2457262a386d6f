#pragma once
// The interface languages: for each, its code (which names its language file), the command of
// its menu item, that item's key in the "Lang Menu" section and the language of the platform's
// own texts (box buttons, pickers) while it is the interface language. A language is passed
// around as its row in g_langTable; its code only goes to the settings and to its file's path.

#include "lang/LangIDs.h"

#include "framework/core/CString.h"
#include "framework/core/LangID.h"

struct LANGENTRY {
    WCHAR szCode[4];
    UINT nCmdID;
    WCHAR szMenuKey[5];
    LANGID nUILanguage;
};

constexpr int LANG_COUNT = 4;
// The language index when no language file is loaded.
constexpr int LANG_NONE = 99;

// Rows in the order ENG, CHS, CHT, JAP; a row's position is its language index.
extern const LANGENTRY g_langTable[LANG_COUNT];

// The row whose code is strCode, in that case; LANG_NONE for a code outside the table.
int FindLanguage(const CString& strCode);

// The row of a system language: Traditional Chinese only for Taiwan's LANGID, Simplified Chinese
// for every other Chinese one, Japanese, else English.
int LanguageOfLangID(LANGID lgid);

constexpr int LANG_SECTION_COUNT = 9;
// The sections of a language file that the windows look up. A file that gives none of them is
// not a language file, however it reads.
extern const LPCWSTR g_langSections[LANG_SECTION_COUNT];

// Builds the path of a code's language file: the executable's folder (up to and including the
// last "/"), "Lang/", the code, ".lang". A code that is not a plain name (empty, or holding "/",
// "\\" or "..") builds no path: FALSE and an empty strPath, which Load then finds missing.
// FALSE as well when the executable's path is unknown or too long.
BOOL BuildLangFilePath(const CString& strCode, CString& strPath);
