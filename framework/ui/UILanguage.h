#pragma once
// The language of the platform's own texts: the buttons of message boxes and everything in the
// file and folder pickers. The program's own texts are not touched. Languages without an installed
// translation show those texts in English.

#include "framework/core/Types.h"

// The interface font also prefers the Han face of a Chinese or Japanese LangId, whatever the
// locale, so that the characters the languages share take their own language's shapes.
// Returns LangId once its translation is in use; for U.S. English, or a language that has none,
// the platform's texts go back to English and 0x0409 is returned.
LANGID SetThreadUILanguage(LANGID LangId);
LANGID GetThreadUILanguage();
