#pragma once
// Test support: while one of these lives, GetModuleFileNameW reports strPath instead of the
// executable's path.

#include "framework/core/CString.h"

class CModuleFileOverride {
public:
    explicit CModuleFileOverride(const CString& strPath);
    ~CModuleFileOverride();
    CModuleFileOverride(const CModuleFileOverride&) = delete;
    CModuleFileOverride& operator=(const CModuleFileOverride&) = delete;
};
