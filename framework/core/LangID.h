#pragma once
// Language identifiers: a primary language in the low 10 bits, a sublanguage above them.

#include "framework/core/Types.h"

constexpr WORD LANG_CHINESE = 0x04;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD SUBLANG_CHINESE_TRADITIONAL = 0x01;

constexpr WORD PRIMARYLANGID(LANGID lgid) { return WORD(lgid & 0x3FF); }
constexpr WORD SUBLANGID(LANGID lgid) { return WORD(lgid >> 10); }

// The language of the process locale: the first non-empty of LC_ALL, LC_MESSAGES and LANG,
// read as language[_TERRITORY][.codeset][@modifier]. Unknown languages, "C" and "POSIX" give
// U.S. English (0x0409).
LANGID GetSystemDefaultLangID();
