#pragma once
// A link target: a string that can hand itself to the shell.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

class CLinkString : public CString {
public:
    using CString::CString;
    using CString::operator=;
    CLinkString() = default;
    CLinkString(const CString& s) : CString(s) {}

    // Opens the target with the program registered for it; returns what the shell returns (above
    // 32 on success), or null without asking the shell when the string is empty.
    HINSTANCE Launch() const;
};
