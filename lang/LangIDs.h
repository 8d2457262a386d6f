#pragma once
// Command IDs of the four items of the language menu. The resource script gives the same IDs
// their status-bar prompts, so it includes this header rather than repeating the values.

#include "framework/core/Types.h"

constexpr UINT ID_LANG_ENG = 61215;
constexpr UINT ID_LANG_CHS = 61216;
constexpr UINT ID_LANG_CHT = 61217;
constexpr UINT ID_LANG_JAP = 61218;
