#pragma once
// Framework-internal seams that only framework/testing sets. Nothing in the program sets them,
// and there is no way from outside the process to do so.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

#include <functional>
#include <utility>
#include <vector>

// A message box about to be shown: its text, caption and type (the icon already resolved).
using AFX_MSGBOX_HOOK = std::function<int(const CString& strText, const CString& strCaption, UINT nType)>;
void AfxSetMessageBoxHook(AFX_MSGBOX_HOOK hook);

// A file or folder picker about to be shown. Returns TRUE with the chosen path in strPath, or
// FALSE for a cancel.
struct AFX_PICKER_REQUEST {
    BOOL bFolder;
    CString strTitle;
    // The file picker's filter entries: description, then pattern ("*.DQK").
    std::vector<std::pair<CString, CString>> filters;
    HWND hWndOwner;
    // The folder the picker opens in; empty lets the framework choose: the folder of the last
    // file picked, else the last folder picked, else the home folder.
    CString strFolder = {};
};
using AFX_PICKER_HOOK = std::function<BOOL(const AFX_PICKER_REQUEST& request, CString& strPath)>;
void AfxSetPickerHook(AFX_PICKER_HOOK hook);

// A shell open about to be made (ShellExecuteW); returns what ShellExecuteW is to return.
struct AFX_SHELL_REQUEST {
    HWND hWnd;
    CString strVerb;
    CString strFile;
    CString strParameters;
    CString strDirectory;
    int nShowCmd;
};
using AFX_SHELL_HOOK = std::function<HINSTANCE(const AFX_SHELL_REQUEST& request)>;
void AfxSetShellHook(AFX_SHELL_HOOK hook);

// A beep about to sound (MessageBeep), with its type.
using AFX_BEEP_HOOK = std::function<void(UINT uType)>;
void AfxSetBeepHook(AFX_BEEP_HOOK hook);
