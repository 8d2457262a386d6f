/*
 * Replaces the reported module path through a hook that holds its own copy of strPath.
 */
#include "framework/testing/CModuleFileOverride.h"

#include "framework/core/CoreTestHooks.h"

CModuleFileOverride::CModuleFileOverride(const CString& strPath)
{
    AfxSetModuleFileHook([strPath] { return strPath; });
}

CModuleFileOverride::~CModuleFileOverride()
{
    AfxSetModuleFileHook(nullptr);
}
