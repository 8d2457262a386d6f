#pragma once
// Command IDs of the four items of the language menu. The resource script's ID header defines
// the same macros with the same values; identical definitions may meet in one source file.

#define ID_LANG_ENG 61215
#define ID_LANG_CHS 61216
#define ID_LANG_CHT 61217
#define ID_LANG_JAP 61218
