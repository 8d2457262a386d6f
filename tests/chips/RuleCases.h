#pragma once
// How the rule tests print what they compare: a text as its characters, a case by its name.

#include "framework/core/CString.h"

#include <ostream>

inline void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << s.ToUtf8() << '"';
}

// For the case structs of a table: a failure names the case, not its bytes.
#define RULE_CASE_PRINTS_ITS_NAME(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
