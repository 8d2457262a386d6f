#pragma once
// Handing a document or a link to the desktop, which opens it with the program registered for it.

#include "framework/ui/UserDefs.h"

// ShellExecuteW results of 32 or less are errors.
constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_NOASSOC = 31;

// Opens lpFile: a URL ("mailto:…", "https://…") or a file (relative to lpDirectory). Only the
// verb "open" (or none) is known; lpParameters are for programs and are not used. Returns a
// value above 32 on success, else SE_ERR_FNF for an empty file or SE_ERR_NOASSOC when nothing
// opened it.
HINSTANCE ShellExecuteW(HWND hWnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        int nShowCmd);
