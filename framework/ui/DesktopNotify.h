#pragma once
// What the desktop shows of the program outside its windows, over the session bus: notifications
// (org.freedesktop.Notifications) and the progress on its launcher that docks and task managers
// read (com.canonical.Unity.LauncherEntry). Every call returns at once; where there is no bus
// or no service answers, nothing happens and nothing is said.

#include "framework/core/CString.h"

class CWnd;

// A notification with a title and a text, under the program's name and icon.
void AfxNotify(const CString& strTitle, const CString& strBody);
// The launcher's progress: dFraction from 0 to 1 while bVisible, none otherwise.
void AfxSetLauncherProgress(BOOL bVisible, double dFraction);
// TRUE when pWnd is the window that has the user's attention (the active one).
BOOL AfxIsWindowActive(const CWnd* pWnd);
